/*
 * Checks how the achievement catalogue is read and how a run is judged against it. Entrada values
 * become XML text, which either goes straight to ConquistasManager::Ler or is written into an
 * asset folder for the manager to load through GetInstance. Runs then pass through
 * VerificarDesempenho, and the tests look at what the recording service was told. The manager
 * keeps the catalogue it first read, so a test that supplies its own file must write it before it
 * first calls Manager().
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "social/ConquistasManager.h"
#include "social/recording_social.h"
#include "support/engine_test.h"
#include "zembra/config.h"

namespace {

// One catalogue element with its attributes held as text, so that a test can also write a number
// that does not parse. The defaults make a valid entry. The order of the fields matters, because
// AnEntryIsReadIntoItsFields fills them by position.
struct Entrada {
    std::string codigo = "c";
    std::string nivel = "Nuvem";
    std::string valor = "10";
    std::string extra = "0";
    std::string tipo = "distancia";
    std::string id = "id";
};

// The values go in unescaped, so a quote or an ampersand in a field would break the XML itself.
// The Game Center code is derived: codigo "eq" gives "gc.eq".
std::string Elemento(const Entrada& e) {
    return "<Conquista codigo=\"" + e.codigo + "\" nivel=\"" + e.nivel + "\" valor=\"" + e.valor +
           "\" extra=\"" + e.extra + "\" codigoGameCenter=\"gc." + e.codigo +
           "\" codigoGoogleGames=\"" + e.id + "\" tipo=\"" + e.tipo + "\"/>";
}

std::string Catalogo(const std::vector<Entrada>& entradas) {
    std::string texto = "<?xml version=\"1.0\"?>\n<Conquistas>\n";
    for (const Entrada& e : entradas) {
        texto += "  " + Elemento(e) + "\n";
    }
    return texto + "</Conquistas>\n";
}

// A catalogue of the accepted size, with distinct codes and ids and thresholds 10, 20 up to 90.
// Tests change one entry of it to try a single rule.
std::vector<Entrada> Nove() {
    std::vector<Entrada> entradas(9);
    for (int i = 0; i < 9; ++i) {
        entradas[i].codigo = "c" + std::to_string(i);
        entradas[i].id = "id" + std::to_string(i);
        entradas[i].valor = std::to_string(10 * (i + 1));
    }
    return entradas;
}

class ConquistasTest : public EngineTest {
protected:
    // Built after the engine in the base class and destroyed before it, so the service is in place
    // for the whole test body.
    RecordingSocial servico;

    ConquistasManager& Manager() { return *ConquistasManager::GetInstance(); }
    // Dereferences the list without a check, so a test asserts pronto first.
    const Conquista& Item(int i) { return (*Manager().listaConquistas)[i]; }

    // Clears the record first, so the ids returned belong to this run alone. The service records a
    // report during the call, so no frame has to pass.
    std::vector<std::string> Avaliar(const std::string& nivel, float distancia, float tempo) {
        servico.achievements.clear();
        Manager().VerificarDesempenho(nivel, distancia, tempo);
        return servico.achievementIds();
    }
    static bool Tem(const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(ConquistasTest, TheShippedCatalogueHoldsTheBuildsNineAchievements) {
    ASSERT_TRUE(Manager().pronto);
    ASSERT_TRUE(Manager().listaConquistas);
    const char* ids[] = {config::kAchievementBrassMedal,    config::kAchievementBronzeMedal,
                         config::kAchievementSilverMedal,   config::kAchievementGoldMedal,
                         config::kAchievementPlatinumMedal, config::kAchievementBalancer,
                         config::kAchievementBalancerPro,   config::kAchievementBalancerMaster,
                         config::kAchievementBalancerGod};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Item(i).GetCodigoDaPlataformaSocial(), ids[i]) << i;
        EXPECT_EQ(Item(i).tipo, i < 5 ? TipoConquista::DISTANCIA : TipoConquista::EQUILIBRIO);
        EXPECT_FALSE(Item(i).codigoGameCenter.empty());
        // Entries 0 and 5 open the distance and the balance ranks, so they have no easier rank of
        // their own kind to be compared with.
        if (i != 0 && i != 5) {
            EXPECT_GT(Item(i).valor, Item(i - 1).valor) << "ranks grow harder";
        }
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Item(i).nomeNivel, "Nuvem");
    }
    EXPECT_TRUE(engine::Log::lines().empty());
}

TEST_F(ConquistasTest, EachAchievementUnlocksAtItsThresholdAndNotJustBelow) {
    ASSERT_TRUE(Manager().pronto);
    for (int i = 0; i < 9; ++i) {
        const Conquista& c = Item(i);
        const float valor = static_cast<float>(c.valor);
        const float extra = static_cast<float>(c.extra);
        const std::string& id = c.codigoGoogleGames;
        if (c.tipo == TipoConquista::DISTANCIA) {
            EXPECT_TRUE(Tem(Avaliar("Nuvem", valor, 0), id)) << id;
            // A hundredth below the threshold must fail while the exact value passes, which makes
            // the limit inclusive.
            EXPECT_FALSE(Tem(Avaliar("Nuvem", valor - 0.01f, 0), id)) << id;
        } else {
            // A balance achievement has two limits: extra is the distance to reach and valor the
            // time. Both are inclusive.
            EXPECT_TRUE(Tem(Avaliar("Nuvem", extra, valor), id)) << id;
            EXPECT_FALSE(Tem(Avaliar("Nuvem", extra, valor - 0.01f), id)) << id;
            // A time far above the limit does not make up for a distance that is 0.1 short.
            EXPECT_FALSE(Tem(Avaliar("Nuvem", extra - 0.1f, valor + 1000), id)) << id;
        }
    }
}

TEST_F(ConquistasTest, DistanceCountsOnlyOnItsLevelBalanceOnAnyLevel) {
    ASSERT_TRUE(Manager().pronto);
    // The level name is compared exactly, so a change of case or a trailing space loses the five
    // distance achievements. The four balance ones remain, as 100000 is beyond their limits.
    for (const char* nivel : {"nuvem", "NUVEM", "Nuvem ", ""}) {
        const std::vector<std::string> ids = Avaliar(nivel, 100000, 100000);
        EXPECT_EQ(ids.size(), 4u) << nivel;
        EXPECT_FALSE(Tem(ids, config::kAchievementBrassMedal)) << nivel;
        EXPECT_TRUE(Tem(ids, config::kAchievementBalancerGod)) << nivel;
    }
    EXPECT_EQ(Avaliar("Nuvem", 100000, 100000).size(), 9u);
}

TEST_F(ConquistasTest, EveryQualifyingRunReportsCompleteProgressAgain) {
    ASSERT_TRUE(Manager().pronto);
    // A distance of 30 reaches the first medal and no other. The manager does not remember an
    // earlier unlock, so two runs give two reports.
    Manager().VerificarDesempenho("Nuvem", 30, 0);
    Manager().VerificarDesempenho("Nuvem", 30, 0);
    ASSERT_EQ(servico.achievements.size(), 2u);
    for (const auto& [id, progresso] : servico.achievements) {
        EXPECT_EQ(id, config::kAchievementBrassMedal);
        EXPECT_DOUBLE_EQ(progresso, 100.0);
    }
}

TEST_F(ConquistasTest, SignedOutNothingIsEvaluatedOrReported) {
    ASSERT_TRUE(Manager().pronto);
    servico.signedIn = false;
    Manager().VerificarDesempenho("Nuvem", 100000, 100000);
    // Unlocking directly, without an evaluation, must respect the sign-in state as well.
    Manager().DesbloquearConquista(Item(0));
    EXPECT_TRUE(servico.achievements.empty());
}

TEST_F(ConquistasTest, AKindThatDiffersOnlyInLetterCaseNeverUnlocks) {
    std::vector<Entrada> entradas = Nove();
    // An unknown kind does not refuse the catalogue: the entry is kept as INDEFINIDO. Entry 3
    // keeps the exact spelling and shows that its neighbours are unaffected.
    entradas[0].tipo = "Distancia";
    entradas[1].tipo = "EQUILIBRIO";
    entradas[2].tipo = "";
    const auto lista = ConquistasManager::Ler(Catalogo(entradas));
    ASSERT_TRUE(lista);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*lista)[i].tipo, TipoConquista::INDEFINIDO);
    }
    EXPECT_EQ((*lista)[3].tipo, TipoConquista::DISTANCIA);
}

TEST_F(ConquistasTest, AnEntryIsReadIntoItsFields) {
    std::vector<Entrada> entradas = Nove();
    // A leading minus or plus is part of a valid number: "-7" reads as -7 and "+100" as 100.
    entradas[4] = {"eq", "Outro", "-7", "+100", "equilibrio", "gg.eq"};
    const auto lista = ConquistasManager::Ler(Catalogo(entradas));
    ASSERT_TRUE(lista);
    const Conquista& c = (*lista)[4];
    EXPECT_EQ(c.codigo, "eq");
    EXPECT_EQ(c.nomeNivel, "Outro");
    EXPECT_EQ(c.valor, -7);
    EXPECT_EQ(c.extra, 100);
    EXPECT_EQ(c.codigoGameCenter, "gc.eq");
    EXPECT_EQ(c.codigoGoogleGames, "gg.eq");
    EXPECT_EQ(c.tipo, TipoConquista::EQUILIBRIO);
}

TEST_F(ConquistasTest, ACatalogueThatBreaksTheRulesIsRefusedWithOneLogLine) {
    const std::string nove = Catalogo(Nove());
    std::vector<Entrada> oito = Nove();
    oito.pop_back();
    std::vector<Entrada> dez = Nove();
    dez.push_back(dez[0]);
    // Changes one entry of a valid catalogue, so that the change is the sole reason for a refusal.
    auto com = [](int i, auto mudar) {
        std::vector<Entrada> e = Nove();
        mudar(e[i]);
        return Catalogo(e);
    };
    std::string semAtributo = nove;
    // The pattern is 10 characters long with its leading space. find stops at the first match, so
    // just the first entry loses the attribute.
    semAtributo.replace(semAtributo.find(" extra=\"0\""), 10, "");
    std::string fechado = nove;
    // Rewrites the last entry as an opening and a closing tag. This is still well-formed XML with
    // the same content, yet the reader refuses it.
    fechado.replace(fechado.rfind("/>"), 2, "></Conquista>");

    // Each text breaks one rule. 4294967296 is 2 to the power 32 and would wrap to 0 in 32 bits,
    // and "1O" ends in a letter, so a reader that stopped at the first bad character would take it
    // for 1.
    const struct {
        const char* caso;
        std::string texto;
    } casos[] = {
        {"eight entries", Catalogo(oito)},
        {"ten entries", Catalogo(dez)},
        {"no entries", "<Conquistas/>"},
        {"a missing attribute", semAtributo},
        {"a closing tag", fechado},
        {"a fraction", com(3, [](auto& e) { e.valor = "2.5"; })},
        {"letters", com(0, [](auto& e) { e.extra = "1O"; })},
        {"an empty number", com(8, [](auto& e) { e.valor = ""; })},
        {"beyond 32 bits", com(1, [](auto& e) { e.valor = "4294967296"; })},
        {"broken XML after nine entries", nove + "<unclosed"},
        {"not XML", "Conquista codigo=1"},
        {"empty text", ""},
    };
    for (const auto& c : casos) {
        // Without this the lines of earlier cases would add up and the count of one would fail
        // from the second case on.
        engine::Log::clear();
        EXPECT_FALSE(ConquistasManager::Ler(c.texto)) << c.caso;
        ASSERT_EQ(engine::Log::lines().size(), 1u) << c.caso;
        EXPECT_EQ(engine::Log::lines()[0].level, engine::LogLine::Level::Error) << c.caso;
        // A result of 0 from rfind with start 0 means that the text begins with this prefix; what
        // follows it is left open.
        EXPECT_EQ(engine::Log::lines()[0].text.rfind("conquistas: catalogue refused", 0), 0u)
            << engine::Log::lines()[0].text;
    }
}

// The manager reads the catalogue from the assets: a refused one leaves no achievements.
class CatalogoNosRecursosTest : public ConquistasTest {
protected:
    // The process id keeps test binaries that run at the same time out of each other's folder.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("zembra-conquistas-" + std::to_string(::getpid()));
    // Read while the fixture is constructed, before SetUp changes the variable.
    std::string antes = std::getenv("ZEMBRA_ASSETS") ? std::getenv("ZEMBRA_ASSETS") : "";

    void SetUp() override {
        std::filesystem::create_directories(pasta / "XML");
        ::setenv("ZEMBRA_ASSETS", pasta.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("ZEMBRA_ASSETS", antes.c_str(), 1);
        std::filesystem::remove_all(pasta);
    }
    void Escrever(const std::string& texto) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the manager reads it.
        std::ofstream(pasta / "XML/conquistas.xml") << texto;
    }
};

TEST_F(CatalogoNosRecursosTest, ARefusedCatalogueLeavesNoAchievements) {
    std::vector<Entrada> oito = Nove();
    oito.pop_back();
    Escrever(Catalogo(oito));
    EXPECT_FALSE(Manager().pronto);
    EXPECT_FALSE(Manager().listaConquistas);
    Manager().VerificarDesempenho("Nuvem", 100000, 100000);
    EXPECT_TRUE(servico.achievements.empty());
    // The single line comes from the refusal; evaluating a run afterwards adds none.
    EXPECT_EQ(engine::Log::lines().size(), 1u);
}

TEST_F(CatalogoNosRecursosTest, WithoutACatalogueNothingIsEvaluated) {
    EXPECT_FALSE(Manager().pronto);
    Manager().VerificarDesempenho("Nuvem", 100000, 100000);
    EXPECT_TRUE(servico.achievements.empty());
}

TEST_F(CatalogoNosRecursosTest, TheCatalogueIsReadOncePerProcess) {
    Escrever(Catalogo(Nove()));
    ASSERT_TRUE(Manager().pronto);
    // With the file gone, the second GetInstance can succeed only from the list already held in
    // memory.
    std::filesystem::remove(pasta / "XML/conquistas.xml");
    EXPECT_TRUE(ConquistasManager::GetInstance()->pronto);
    EXPECT_EQ(Manager().listaConquistas->at(8).codigoGoogleGames, "id8");
}

TEST_F(ConquistasTest, TheServicesAchievementsViewIsGivenTheCatalogueNames) {
    ASSERT_TRUE(Manager().pronto);
    // The names reach the engine's local service even though the fixture has put a recording one
    // in its place.
    const auto& catalogo = engine::localSocial().achievementCatalogue();
    ASSERT_EQ(catalogo.size(), 9u);
    EXPECT_EQ(catalogo[0].id, config::kAchievementBrassMedal);
    EXPECT_EQ(catalogo[0].name, "Brass medal");
    EXPECT_EQ(catalogo[8].name, "Balancer god");
}

}  // namespace
