/*
 * Exercises how PlayerInfo loads, repairs and saves the player's record, a short XML text under
 * the settings key "pix". GetInstance loads once and keeps the result until the statics are reset,
 * so tests store a record, restart through Reiniciar and compare the fields. Setters change memory
 * alone; Salvar writes and flushes. A damaged record still gives its readable fields, logs an
 * error and, if it holds a value, is copied into the data folder, which the fixture creates afresh
 * for each test.
 */
#include "data/PlayerInfo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/services/culture.h"
#include "support/engine_test.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrimeiroSave =
    R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo><Jogador d="0.0" s="1" e="0" i="" t="1" /></PlayerInfo>)";

// Attributes go in unescaped, so a caller can build damaged records as well as sound ones.
std::string Registro(const std::string& atributos) {
    return R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo><Jogador )" + atributos +
           " /></PlayerInfo>";
}

// The initial values are those of a player with no record, so {} means that nothing was loaded.
// Brace lists follow the attribute order d, s, e, i, t.
struct Campos {
    float distancia = 0;
    int som = 1;
    int modoEconomico = 0;
    std::string idioma;
    int tutorial = 1;
};

void ExpectCampos(const PlayerInfo& p, const Campos& c) {
    EXPECT_FLOAT_EQ(p.GetDistancia(), c.distancia);
    EXPECT_EQ(p.GetAudio(), c.som);
    EXPECT_EQ(p.GetModoEconomico(), c.modoEconomico);
    EXPECT_EQ(p.GetIdioma(), c.idioma);
    EXPECT_EQ(p.GetTutorial(), c.tutorial);
}

// Binary mode keeps the bytes as they are, which the comparison of copies with the damaged text
// relies on.
std::string LerArquivo(const fs::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// rfind with position 0 can match nowhere but at the start, which makes it a prefix test. Lines
// below Error level do not count, even with the right text.
bool LogTemErroComecandoPor(const std::string& inicio) {
    for (const engine::LogLine& linha : engine::Log::lines()) {
        if (linha.level == engine::LogLine::Level::Error && linha.text.rfind(inicio, 0) == 0) {
            return true;
        }
    }
    return false;
}

// A clean process with its data folder in a fresh temporary directory.
class PlayerInfoTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    fs::path pasta;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        pasta = fs::temp_directory_path() /
                ("zembra-data-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // Copies left by an earlier process with the same id would upset the counts taken from
        // Copias.
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        engine::Paths::setDataDir(pasta);
    }
    void TearDown() override {
        // Lets go of the database file before its folder is deleted. Settings and data folder
        // belong to the whole process, so both are put back for the next test.
        engine::settings().openInMemory();
        engine::Statics::resetAll();
        engine::Paths::setDataDir({});
        fs::remove_all(pasta);
    }

    // The order is whatever the directory gives, so callers assert that there is a single copy
    // before they use the first.
    std::vector<fs::path> Copias() const {
        std::vector<fs::path> copias;
        for (const auto& entrada : fs::directory_iterator(pasta)) {
            if (entrada.path().filename().string().rfind("pix-damaged-", 0) == 0) {
                copias.push_back(entrada.path());
            }
        }
        return copias;
    }

    // Ends the process and starts it again on the same database file.
    void Reiniciar() {
        // Drops the loaded PlayerInfo, so the next GetInstance reads the record again.
        engine::Statics::resetAll();
        engine::Log::clear();
        // A failed ASSERT leaves this function but not the test that called it.
        ASSERT_TRUE(engine::settings().open(pasta / "zembra.db"));
    }
};

TEST_F(PlayerInfoTest, FirstStartHasNoDataAndSavesTheInitialRecord) {
    PlayerInfo* p = PlayerInfo::GetInstance();
    EXPECT_TRUE(engine::Log::contains("Sem dados salvos"));
    ExpectCampos(*p, {});
    EXPECT_FALSE(PlayerInfo::avaliouJogo);
    p->Salvar();
    EXPECT_EQ(engine::settings().getString("pix"), kPrimeiroSave);
    EXPECT_FALSE(engine::settings().hasPendingChanges()) << "Salvar flushes";
    EXPECT_TRUE(Copias().empty());
}

TEST_F(PlayerInfoTest, EmptyValueCountsAsNoData) {
    engine::settings().setString("pix", "");
    ExpectCampos(*PlayerInfo::GetInstance(), {});
    EXPECT_TRUE(engine::Log::contains("Sem dados salvos"));
    EXPECT_TRUE(Copias().empty());
}

TEST_F(PlayerInfoTest, SavedTextAndRestartRoundTrip) {
    struct Caso {
        float distancia;
        const char* d;
        float lida;
    };
    // Numbers are stored with one decimal and commas between thousands, so what is read back is
    // the rounded value. 999.95 rounds up to 1,000.0 and gains a comma; 0.04 ends as 0.0.
    for (const Caso& c : {Caso{123.46f, "123.5", 123.5f}, Caso{1234.56f, "1,234.6", 1234.6f},
                          Caso{999.95f, "1,000.0", 1000.0f}, Caso{0.04f, "0.0", 0.0f}}) {
        SCOPED_TRACE(c.d);
        Reiniciar();
        PlayerInfo* p = PlayerInfo::GetInstance();
        p->distancia = 0;
        p->SetMaiorDistancia(c.distancia, false);
        p->SetTutorial(0);
        p->Salvar();
        EXPECT_EQ(engine::settings().getString("pix"),
                  Registro(std::string("d=\"") + c.d + R"(" s="1" e="0" i="" t="0")"));

        Reiniciar();
        ExpectCampos(*PlayerInfo::GetInstance(), {c.lida, 1, 0, "", 0});
        EXPECT_FALSE(engine::Log::contains("Sem dados salvos"));
    }
}

TEST_F(PlayerInfoTest, RecordAfterAFirstRunOf123_46) {
    PlayerInfo* p = PlayerInfo::GetInstance();
    p->SetMaiorDistancia(123.46f, false);
    p->SetTutorial(0);
    p->Salvar();
    EXPECT_EQ(
        engine::settings().getString("pix"),
        R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo><Jogador d="123.5" s="1" e="0" i="" t="0" /></PlayerInfo>)");
}

TEST_F(PlayerInfoTest, EveryFieldSurvivesAReopenOfTheDatabase) {
    Reiniciar();
    PlayerInfo* p = PlayerInfo::GetInstance();
    p->SetMaiorDistancia(4321.09f, false);
    p->SetAudio(0);
    p->SetModoEconomico(1);
    p->SetIdioma("ja");
    p->SetTutorial(0);
    p->Salvar();
    // Closing first makes the values below come from the file and not from an open connection.
    engine::settings().close();

    Reiniciar();
    ExpectCampos(*PlayerInfo::GetInstance(), {4321.1f, 0, 1, "ja", 0});
}

TEST_F(PlayerInfoTest, TheUserCultureDoesNotChangeStoredNumbers) {
    for (const char* cultura : {"de_DE.UTF-8", "fr_FR", "ru_RU", "C"}) {
        SCOPED_TRACE(cultura);
        Reiniciar();
        engine::Culture::setUserLocale(cultura);
        PlayerInfo* p = PlayerInfo::GetInstance();
        // Assigned directly because from the second culture on 1234.6 is already loaded, and
        // SetMaiorDistancia would turn down the lower 1234.56.
        p->distancia = 1234.56f;
        p->Salvar();
        EXPECT_EQ(engine::settings().getString("pix"),
                  Registro(R"(d="1,234.6" s="1" e="0" i="" t="1")"));

        Reiniciar();
        // Loading has to run under the foreign culture too: by German rules the comma in 1,234.6
        // would be the decimal mark.
        engine::Culture::setUserLocale(cultura);
        EXPECT_FLOAT_EQ(PlayerInfo::GetInstance()->GetDistancia(), 1234.6f);
        EXPECT_TRUE(Copias().empty());
    }
}

TEST_F(PlayerInfoTest, LanguageCodeWithMarkupStillMakesAReadableRecord) {
    Reiniciar();
    // Written raw, the quote would end the attribute and the other two characters would break the
    // XML, so the value must be escaped on saving and restored on loading.
    PlayerInfo::GetInstance()->SetIdioma(R"(a"<&b)");
    PlayerInfo::GetInstance()->Salvar();
    Reiniciar();
    EXPECT_EQ(PlayerInfo::GetInstance()->GetIdioma(), R"(a"<&b)");
    EXPECT_TRUE(Copias().empty());
}

TEST_F(PlayerInfoTest, TwoJogadorElementsTheLastStands) {
    // Both elements are complete, and a second one is not damage in itself, so no copy is
    // expected.
    engine::settings().setString(
        "pix",
        R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo>)"
        R"(<Jogador d="10.0" s="0" e="1" i="fr" t="0" /><Jogador d="20.5" s="1" e="0" i="de" t="1" />)"
        "</PlayerInfo>");
    ExpectCampos(*PlayerInfo::GetInstance(), {20.5f, 1, 0, "de", 1});
    EXPECT_TRUE(Copias().empty());
}

TEST_F(PlayerInfoTest, LoadingIgnoresTheRootNameAndTolerantNumberForms) {
    // Spaces around numbers, thousands commas, exponents and signs are accepted: " 1,234.5e-1 " is
    // 1234.5 times 0.1, which gives 123.45, and "-0" gives 0.
    engine::settings().setString(
        "pix", R"(<Outro><x/><Jogador d=" 1,234.5e-1 " s="+0" e=" 1" i="pt" t="-0" /></Outro>)");
    ExpectCampos(*PlayerInfo::GetInstance(), {123.45f, 0, 1, "pt", 0});
}

TEST_F(PlayerInfoTest, DamagedRecordsKeepEveryReadableFieldAndAreKept) {
    // texto is stored as the record, carregados lists the fields expected after loading it, and
    // motivo is the start of the logged error.
    struct Caso {
        const char* nome;
        std::string texto;
        Campos carregados;
        const char* motivo;
    };
    // The case using this expects an empty language but a tutorial of 0, so the oversized value is
    // dropped while the attribute after it is still read.
    const std::string valorEnorme(10 * 1024 * 1024, 'a');
    // Damage is judged attribute by attribute. With e="sim" just e falls back to 0; text cut
    // inside i keeps d, s and e and leaves t at 1. A second Jogador overwrites what it can: with
    // d="2.0" and e="0" alone, it leaves s, i and t from the first. An unreadable distance leaves
    // the earlier 80.0 standing. A closing </Jogador> is reported as an element without d, yet the
    // loaded values stay. 1e39 is refused because a float ends near 3.4e38.
    const std::vector<Caso> casos = {
        {"not XML", "isto não é XML", {}, "Dados salvos danificados: XML malformado"},
        {"cut after an attribute",
         R"(<PlayerInfo><Jogador d="5.0" s="0")",
         {5.0f, 0, 0, "", 1},
         "Dados salvos danificados: XML malformado"},
        {"cut inside a value",
         R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo><Jogador d="1,234.5" s="0" e="1" i="p)",
         {1234.5f, 0, 1, "", 1},
         "Dados salvos danificados: XML malformado"},
        {"garbled markup after the record",
         R"(<PlayerInfo><Jogador d="42.0" s="0" e="1" i="fr" t="0" /><<</PlayerInfo>)",
         {42.0f, 0, 1, "fr", 0},
         "Dados salvos danificados: XML malformado"},
        {"missing d",
         Registro(R"(s="0" e="1" i="pt" t="0")"),
         {0, 0, 1, "pt", 0},
         "Dados salvos danificados: atributo d ausente"},
        {"missing s",
         Registro(R"(d="12.5" e="1" i="pt" t="0")"),
         {12.5f, 1, 1, "pt", 0},
         "Dados salvos danificados: atributo s ausente"},
        {"missing i",
         Registro(R"(d="12.5" s="0" e="1" t="0")"),
         {12.5f, 0, 1, "", 0},
         "Dados salvos danificados: atributo i ausente"},
        {"unparsable e",
         Registro(R"(d="12.5" s="0" e="sim" i="pt" t="0")"),
         {12.5f, 0, 0, "pt", 0},
         "Dados salvos danificados: valor de e"},
        {"distance nan",
         Registro(R"(d="nan" s="0" e="1" i="pt" t="0")"),
         {0, 0, 1, "pt", 0},
         "Dados salvos danificados: valor de d"},
        {"distance inf",
         Registro(R"(d="-inf" s="0" e="1" i="pt" t="0")"),
         {0, 0, 1, "pt", 0},
         "Dados salvos danificados: valor de d"},
        {"distance beyond a float",
         Registro(R"(d="1e39" s="0" e="1" i="pt" t="0")"),
         {0, 0, 1, "pt", 0},
         "Dados salvos danificados: valor de d"},
        {"distance in another culture",
         Registro(R"(d="1.234,6" s="0" e="1" i="pt" t="0")"),
         {0, 0, 1, "pt", 0},
         "Dados salvos danificados: valor de d"},
        {"ten megabytes of language",
         Registro(R"(d="77.5" s="1" e="0" i=")" + valorEnorme + R"(" t="0")"),
         {77.5f, 1, 0, "", 0},
         "Dados salvos danificados: "},
        {"a language that is not text",
         Registro("d=\"77.5\" s=\"1\" e=\"0\" i=\"p\xCEt\" t=\"0\""),
         {77.5f, 1, 0, "", 0},
         "Dados salvos danificados: "},
        {"closing tag",
         R"(<PlayerInfo><Jogador d="12.5" s="0" e="1" i="pt" t="0"></Jogador></PlayerInfo>)",
         {12.5f, 0, 1, "pt", 0},
         "Dados salvos danificados: atributo d ausente em </Jogador>"},
        {"second element damaged",
         R"(<PlayerInfo><Jogador d="1.0" s="0" e="1" i="ru" t="0" /><Jogador d="2.0" e="0" /></PlayerInfo>)",
         {2.0f, 0, 0, "ru", 0},
         "Dados salvos danificados: atributo s ausente"},
        {"a damaged distance does not lower the best",
         R"(<PlayerInfo><Jogador d="80.0" s="0" e="1" i="ru" t="0" /><Jogador d="inf" s="1" e="0" i="" t="1" /></PlayerInfo>)",
         {80.0f, 1, 0, "", 1},
         "Dados salvos danificados: valor de d"},
        {"empty root",
         R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo/>)",
         {},
         "Dados salvos danificados: nenhum elemento Jogador"},
        {"another element", "<x/>", {}, "Dados salvos danificados: nenhum elemento Jogador"},
        {"one byte changed in the element's name",
         R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo><Jogadxr d="50.0" s="1" e="0" i="" t="0" /></PlayerInfo>)",
         {},
         "Dados salvos danificados: nenhum elemento Jogador"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Reiniciar();
        engine::settings().setString("pix", c.texto);
        // Puts the damaged text into the database file, from which the restart then loads it.
        engine::settings().flush();
        Reiniciar();

        PlayerInfo* p = PlayerInfo::GetInstance();
        ExpectCampos(*p, c.carregados);
        EXPECT_TRUE(LogTemErroComecandoPor(c.motivo)) << c.motivo;

        const std::vector<fs::path> copias = Copias();
        ASSERT_EQ(copias.size(), 1u);
        // The copy has to match byte for byte, including the broken UTF-8 and the ten-megabyte
        // value.
        EXPECT_EQ(LerArquivo(copias[0]), c.texto);
        EXPECT_EQ(copias[0].parent_path(), pasta) << "beside the database";
        EXPECT_TRUE(
            engine::Log::contains("Cópia dos dados danificados guardada em " + copias[0].string()));

        // Nothing writes "pix" before the player's next save...
        EXPECT_EQ(engine::settings().getString("pix"), c.texto);
        // No PlayerInfo is loaded between this restart and the next check, so the stored text is
        // seen untouched.
        Reiniciar();
        EXPECT_EQ(engine::settings().getString("pix"), c.texto);
        // ...and the same damage at a later start is not copied twice.
        PlayerInfo::GetInstance();
        EXPECT_EQ(Copias().size(), 1u);

        // The next real save writes a sound record; the copy stays.
        PlayerInfo::GetInstance()->Salvar();
        Reiniciar();
        // The repaired record is simply the loaded fields written back: the text cut inside i
        // becomes d="1,234.5" s="0" e="1" i="" t="1". The language goes in unescaped, which works
        // because no expected one contains markup.
        EXPECT_EQ(engine::settings().getString("pix"), Registro([&] {
                      const Campos& k = c.carregados;
                      return "d=\"" + engine::Culture::formatInvariantN1(k.distancia) + "\" s=\"" +
                             std::to_string(k.som) + "\" e=\"" + std::to_string(k.modoEconomico) +
                             "\" i=\"" + k.idioma + "\" t=\"" + std::to_string(k.tutorial) + "\"";
                  }()));
        EXPECT_EQ(Copias().size(), 1u);
        // The cases share one folder, so a copy left here would make the next case count two.
        fs::remove(copias[0]);
    }
}

TEST_F(PlayerInfoTest, ARecordStoredAsAnotherKindIsDamageAndIsKept) {
    struct Caso {
        const char* valor;
        const char* motivo;
        // Null when no copy is expected.
        const char* copia;
    };
    for (const Caso& c :
         {Caso{"5", "inteiro", "5"}, Caso{"2.5", "float", "2.5"}, Caso{"NULL", "NULL", nullptr}}) {
        SCOPED_TRACE(c.valor);
        Reiniciar();
        // Goes past the settings class straight to SQLite, because setString would store text. The
        // kind stays the same in each case while the value becomes an integer, a float or NULL, so
        // the two disagree. REPLACE is needed as earlier cases leave their row behind.
        const std::string sql =
            std::string("INSERT OR REPLACE INTO settings (key, kind, value) VALUES ('pix', 2, ") +
            c.valor + ")";
        ASSERT_EQ(
            sqlite3_exec(engine::settings().database(), sql.c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
        Reiniciar();

        ExpectCampos(*PlayerInfo::GetInstance(), {});
        EXPECT_TRUE(LogTemErroComecandoPor(
            std::string("Dados salvos danificados: pix guardado como ") + c.motivo));
        // A value of the wrong type must not pass for a first start.
        EXPECT_FALSE(engine::Log::contains("Sem dados salvos"));
        const std::vector<fs::path> copias = Copias();
        if (c.copia) {
            ASSERT_EQ(copias.size(), 1u);
            EXPECT_EQ(LerArquivo(copias[0]), c.copia);
            fs::remove(copias[0]);
        } else {
            EXPECT_TRUE(copias.empty()) << "a NULL holds nothing to keep";
        }
    }
}

TEST_F(PlayerInfoTest, AFailedLoadIsNotRetried) {
    // e, i and t are missing, so this load counts as damaged and leaves them at 0, empty and 1.
    engine::settings().setString("pix", Registro(R"(d="7.5" s="0")"));
    PlayerInfo* p = PlayerInfo::GetInstance();
    ExpectCampos(*p, {7.5f, 0, 0, "", 1});

    // A complete record now takes its place, and the existing instance must ignore it: same
    // pointer, same fields.
    engine::settings().setString("pix", Registro(R"(d="99.0" s="1" e="1" i="es" t="0")"));
    engine::Log::clear();
    EXPECT_EQ(PlayerInfo::GetInstance(), p);
    ExpectCampos(*p, {7.5f, 0, 0, "", 1});
    EXPECT_TRUE(engine::Log::lines().empty()) << "no second load, no second copy";
    EXPECT_EQ(Copias().size(), 1u);
}

TEST_F(PlayerInfoTest, SetMaiorDistanciaOnlyRaises) {
    struct Caso {
        float antes;
        float vl;
        bool formatar;
        float depois;
    };
    // With formatar set, vl is in tenths and is divided by ten before the comparison: 805 becomes
    // 80.5 and beats 80, while 799 becomes 79.9 and does not. An equal distance changes nothing.
    for (const Caso& c :
         {Caso{80, 50, false, 80}, Caso{80, 805, true, 80.5f}, Caso{80, 80, false, 80},
          Caso{80, 800, true, 80}, Caso{80, 80.1f, false, 80.1f}, Caso{0, 1234, true, 123.4f},
          Caso{80, 799, true, 80}}) {
        PlayerInfo* p = PlayerInfo::GetInstance();
        // One instance serves all the cases, so each sets its own starting distance.
        p->distancia = c.antes;
        p->SetMaiorDistancia(c.vl, c.formatar);
        EXPECT_FLOAT_EQ(p->GetDistancia(), c.depois)
            << c.antes << " " << c.vl << (c.formatar ? " in tenths" : "");
    }
    EXPECT_FALSE(engine::settings().hasKey("pix")) << "raising does not save";
}

TEST_F(PlayerInfoTest, SettersStoreUncheckedAndResetForgetsTheRecord) {
    PlayerInfo* p = PlayerInfo::GetInstance();
    p->SetAudio(7);
    p->SetModoEconomico(-1);
    p->SetIdioma("eng");
    p->SetTutorial(2);
    // Numbers other than 0 and 1 and a three-letter language come back as given.
    ExpectCampos(*p, {0, 7, -1, "eng", 2});
    EXPECT_FALSE(engine::settings().hasKey("pix"));
    PlayerInfo::avaliouJogo = true;

    // Nothing was saved, so after the reset the next instance starts from the defaults; the static
    // avaliouJogo is cleared along with it.
    engine::Statics::resetAll();
    EXPECT_FALSE(PlayerInfo::avaliouJogo);
    ExpectCampos(*PlayerInfo::GetInstance(), {});
}

}  // namespace
