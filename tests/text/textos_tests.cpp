/*
 * These tests fix the texts the game shows in each language and the share message for each
 * language and store. Textos keeps one table that is filled on first access from the language held
 * by IdiomaHelper; after that, a new language reaches the table only through AtualizarTextos. The
 * tests therefore follow one order: choose the language, build or rebuild, then read. The share
 * message needs no rebuild. Language and table are shared state, so the fixture resets the
 * engine's statics after each test.
 */
#include "text/Textos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/culture.h"
#include "platform/services/store.h"
#include "support/engine_test.h"
#include "text/IdiomaHelper.h"

namespace {

constexpr int kTotal = static_cast<int>(TextosEnum::TOTAL);

// Copies each text in enum order. The copies matter: a table taken before a language switch stays
// unchanged when AtualizarTextos later rewrites the instance, so old and new can be compared.
// Called on a fresh state, it also triggers the first build.
std::vector<std::string> Tabela() {
    std::vector<std::string> tabela;
    for (int i = 0; i < kTotal; ++i) {
        tabela.push_back(Textos::GetTexto(static_cast<TextosEnum>(i)));
    }
    return tabela;
}

// Without the reset in TearDown, a table built in one language would carry over into the next
// test, and the tests that rely on a first build would start from an already filled instance.
class TextosTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    void TearDown() override { engine::Statics::resetAll(); }
};

TEST_F(TextosTest, FirstRequestFillsTheEnglishColumn) {
    // Position is the key here: entry i must be the text of enum value i. A new enum value needs
    // its text inserted at the same index, and the comparison also fails if the sizes differ.
    const std::vector<std::string> ingles = {
        "Distance",
        "Best",
        "Rate",
        "More games",
        "Record",
        "Game paused",
        "Audio",
        "Economic mode",
        "Tutorial",
        "Off/on",
        "Settings",
        "Language",
        "New",
        "Connecting",
        "Logoff",
        "touch\nto\nwalk",
        "turn\nto\nbalance",
        "Press\n↑\nto walk",
        "Use\n← and →\nto balance",
        "Press ENTER to play",
        "Touch to play",
        "Could not open the web page",
        "hold click\nor Space\nto walk",
        "Left, Right\nto lean",
        "Achievement unlocked",
        "Brass medal",
        "Bronze medal",
        "Silver medal",
        "Gold medal",
        "Platinum medal",
        "Balancer",
        "Balancer pro",
        "Balancer master",
        "Balancer god",
    };
    EXPECT_EQ(Tabela(), ingles);
    EXPECT_EQ(Textos::GetInstance(), Textos::GetInstance());
    // Comparing addresses rather than contents shows that the static and the member accessor hand
    // out the very same string, not equal copies.
    EXPECT_EQ(&Textos::GetTexto(TextosEnum::Novo),
              &Textos::GetInstance()->getTexto(TextosEnum::Novo));
}

TEST_F(TextosTest, TextsWithUnusualCharacters) {
    struct Caso {
        Idiomas idioma;
        TextosEnum texto;
        const char* esperado;
    };
    // The first row is spelled out in UTF-8 bytes because it holds the control byte 0x08, which
    // would be invisible in a plain literal.
    const std::vector<Caso> casos = {
        {Idiomas::ru, TextosEnum::Pressione_para_equilibrar,
         "\xD0\x98\xD1\x81\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD1\x83\xD0\xB9\x08"
         "\xE2\x86\x90 \xD0\xB8 \xE2\x86\x92,\n\xD1\x87\xD1\x82\xD0\xBE\xD0\xB1\xD1\x8B "
         "\xD1\x81\xD0\xB1\xD0\xB0\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x81\xD0\xB8\xD1\x80\xD0\xBE"
         "\xD0\xB2\xD0\xB0\xD1\x82\xD1\x8C"},
        {Idiomas::ru, TextosEnum::Off_on, "Выкл/Вкл"},
        {Idiomas::fr, TextosEnum::Off_on, "Désactivé/Activé"},
        {Idiomas::ja, TextosEnum::Mais_jogos, "More Games"},
        {Idiomas::ja, TextosEnum::Pressione_para_andar, "↑\nを押して進む"},
        {Idiomas::ja, TextosEnum::TUT_Equilibrar, "画面を傾けてバランスを取る"},
        {Idiomas::pt, TextosEnum::Configuracoes, "Configurações"},
        {Idiomas::pt, TextosEnum::Modo_economico, "Modo econômico"},
        {Idiomas::es, TextosEnum::Recorde, "Puntuación más alta"},
        {Idiomas::es, TextosEnum::Off_on, "desactivado/Activado"},
        {Idiomas::fr, TextosEnum::Pressione_para_equilibrar, "Utilise\n← et →\npour équilibrer"},
        {Idiomas::de, TextosEnum::Jogo_em_pausa, "Spiel Pausiert"},
        {Idiomas::de, TextosEnum::TUT_Andar, "Berühren\nzu\ngehen"},
    };
    for (const Caso& c : casos) {
        IdiomaHelper::SetIdioma(c.idioma);
        // SetIdioma alone leaves an existing table as it is, so each row has to rebuild before
        // reading.
        Textos::GetInstance()->AtualizarTextos();
        EXPECT_EQ(Textos::GetTexto(c.texto), c.esperado)
            << IdiomaHelper::GetIdiomaString() << " " << static_cast<int>(c.texto);
    }
}

TEST_F(TextosTest, EveryLanguageFillsEveryEntry) {
    for (int i = 0; i < static_cast<int>(Idiomas::TOTAL); ++i) {
        IdiomaHelper::SetIdioma(static_cast<Idiomas>(i));
        Textos::GetInstance()->AtualizarTextos();
        for (int t = 0; t < kTotal; ++t) {
            // Only emptiness is checked; a failure prints the language and the index of the entry.
            EXPECT_FALSE(Textos::GetTexto(static_cast<TextosEnum>(t)).empty())
                << IdiomaHelper::GetIdiomaString() << " " << t;
        }
    }
}

TEST_F(TextosTest, SwitchingAwayAndBackRestoresEveryText) {
    const std::vector<std::string> ingles = Tabela();
    IdiomaHelper::SetIdioma(Idiomas::de);
    Textos::GetInstance()->AtualizarTextos();
    const std::vector<std::string> alemao = Tabela();
    for (int t = 0; t < kTotal; ++t) {
        // These two words may be spelled alike in both languages, so they are exempt from the
        // check that every text changes.
        if (t != static_cast<int>(TextosEnum::Audio) &&
            t != static_cast<int>(TextosEnum::Tutorial)) {
            EXPECT_NE(alemao[t], ingles[t]) << t;
        }
    }
    EXPECT_EQ(alemao[static_cast<int>(TextosEnum::Distancia)], "Entfernung");
    IdiomaHelper::SetIdioma(Idiomas::en);
    Textos::GetInstance()->AtualizarTextos();
    EXPECT_EQ(Tabela(), ingles);
}

TEST_F(TextosTest, SpanishAndFrenchFirstBuildHaveTutorialTexts) {
    struct Caso {
        Idiomas idioma;
        const char* andar;
        const char* equilibrar;
    };
    for (const Caso& c :
         {Caso{Idiomas::es, "toque\npara\ncaminar", "gire\npara\nequilibrarse"},
          Caso{Idiomas::fr, "touche\npour\nmarcher", "tourne\npour\nt'équilibrer"}}) {
        // Dropping the instance makes the GetTexto below do a first build directly in the chosen
        // language, with no AtualizarTextos involved. The language is set after the reset so that
        // the choice is in place when that build runs.
        engine::Statics::resetAll();
        IdiomaHelper::SetIdioma(c.idioma);
        EXPECT_EQ(Textos::GetTexto(TextosEnum::TUT_Andar), c.andar);
        EXPECT_EQ(Textos::GetTexto(TextosEnum::TUT_Equilibrar), c.equilibrar);
    }
}

TEST_F(TextosTest, ALanguageOutsideTheTableWritesNothing) {
    // TOTAL is one past the last real language, so no column matches it. A first build then yields
    // kTotal empty strings, while a rebuild over Portuguese leaves the Portuguese texts standing.
    IdiomaHelper::SetIdioma(Idiomas::TOTAL);
    EXPECT_EQ(Tabela(), std::vector<std::string>(kTotal)) << "a first build stays empty";
    IdiomaHelper::SetIdioma(Idiomas::pt);
    Textos::GetInstance()->AtualizarTextos();
    const std::vector<std::string> portugues = Tabela();
    IdiomaHelper::SetIdioma(Idiomas::TOTAL);
    Textos::GetInstance()->AtualizarTextos();
    EXPECT_EQ(Tabela(), portugues) << "a rebuild keeps what was there";
}

TEST_F(TextosTest, ALanguageChangeShowsAtTheNextRebuild) {
    // This read is needed: it builds the table in English before the switch. Without it, the next
    // GetTexto would be a first build and return French at once.
    EXPECT_EQ(Textos::GetTexto(TextosEnum::Melhor), "Best");
    IdiomaHelper::SetIdioma(Idiomas::fr);
    EXPECT_EQ(Textos::GetTexto(TextosEnum::Melhor), "Best");
    Textos::GetInstance()->AtualizarTextos();
    EXPECT_EQ(Textos::GetTexto(TextosEnum::Melhor), "Meilleur");
}

TEST_F(TextosTest, ShareTextPerLanguageAndStore) {
    struct Caso {
        Idiomas idioma;
        const char* loja;
        const char* cultura;
        float distancia;
        const char* esperado;
    };
    // Distances are rounded to one decimal and grouped, then escaped: 1234.56 becomes 1,234.6 and
    // is sent as 1%2C234.6. The culture picks the separators, so German under de_DE gives
    // 1.234%2C6. Portuguese expects commas throughout: 123%2C5 under C, and 1%2C234%2C6 under
    // de_DE. AMAZON drops the GooglePlay hashtag, while SAMSUNG keeps it. A language outside the
    // table gets an English sentence with an escaped # in place of the distance.
    const std::vector<Caso> casos = {
        {Idiomas::en, "GOOGLE_PLAY", "C", 123.46f,
         "I+have+just+walked+123.5+meters+on+the+zembra+in+this+awesome+game"
         "&hashtags=ZembraVaruto,GooglePlay"},
        {Idiomas::en, "AMAZON", "C", 123.46f,
         "I+have+just+walked+123.5+meters+on+the+zembra+in+this+awesome+game"
         "&hashtags=ZembraVaruto"},
        {Idiomas::en, "SAMSUNG", "C", 1234.56f,
         "I+have+just+walked+1%2C234.6+meters+on+the+zembra+in+this+awesome+game"
         "&hashtags=ZembraVaruto,GooglePlay"},
        {Idiomas::pt, "GOOGLE_PLAY", "C", 123.46f,
         "Eu+acabei+de+andar+123%2C5+metros+na+zembra+nesse+jogo+incr%C3%ADvel"
         "&hashtags=ZembraVaruto,GooglePlay"},
        {Idiomas::pt, "AMAZON", "C", 123.46f,
         "Eu+acabei+de+andar+123%2C5+metros+na+zembra+nesse+jogo+incr%C3%ADvel"
         "&hashtags=ZembraVaruto"},
        {Idiomas::pt, "GOOGLE_PLAY", "de_DE", 1234.56f,
         "Eu+acabei+de+andar+1%2C234%2C6+metros+na+zembra+nesse+jogo+incr%C3%ADvel"
         "&hashtags=ZembraVaruto,GooglePlay"},
        {Idiomas::ja, "GOOGLE_PLAY", "C", 123.46f,
         "Zembra%E3%81%A7123.5%E3%83%A1%E3%83%BC%E3%83%88%E3%83%AB%E9%80%B2%E3%81%BF%E3%81%BE"
         "%E3%81%97%E3%81%9F%E3%80%82%E3%81%93%E3%81%AE%E3%82%B2%E3%83%BC%E3%83%A0%E3%81%AF"
         "%E9%9D%A2%E7%99%BD%E3%81%84%EF%BC%81&hashtags=ZembraVaruto,GooglePlay"},
        {Idiomas::ja, "AMAZON", "C", 123.46f,
         "Zembra%E3%81%A7123.5%E3%83%A1%E3%83%BC%E3%83%88%E3%83%AB%E9%80%B2%E3%81%BF%E3%81%BE"
         "%E3%81%97%E3%81%9F%E3%80%82%E3%81%93%E3%81%AE%E3%82%B2%E3%83%BC%E3%83%A0%E3%81%AF"
         "%E9%9D%A2%E7%99%BD%E3%81%84%EF%BC%81&hashtags=ZembraVaruto"},
        {Idiomas::de, "AMAZON", "de_DE", 1234.56f,
         "Ich+bin+schon+1.234%2C6+Meters+in+dieses+lustige+Zembra+Spiel+gelaufen"
         "&hashtags=ZembraVaruto"},
        {Idiomas::TOTAL, "GOOGLE_PLAY", "C", 123.46f,
         "I+have+just+walked+%23+meters+on+the+zembra&hashtags=ZembraVaruto,GooglePlay"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.loja) + " " + c.cultura);
        // Language, store and culture are global settings that GetTextoTwitter reads when called,
        // so all three must be set first. The instance survives from row to row without a rebuild,
        // yet the message follows the new language.
        IdiomaHelper::SetIdioma(c.idioma);
        engine::Store::setTarget(c.loja);
        engine::Culture::setUserLocale(c.cultura);
        EXPECT_EQ(Textos::GetInstance()->GetTextoTwitter(c.distancia), c.esperado);
    }
}

}  // namespace
