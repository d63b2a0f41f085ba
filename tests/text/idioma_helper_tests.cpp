/*
 * Checks how the game's language is chosen, stepped through and named. A language stored in the
 * player's record is applied at once by AtualizarIdioma; without one, that call creates a detector
 * object that reads the device's language on its first frame and then removes itself. The language
 * is class-wide state, so the tests set a known value before a case and compare both static fields
 * afterwards.
 */
#include "text/IdiomaHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/PlayerInfo.h"
#include "platform/core/log.h"
#include "platform/services/culture.h"
#include "support/engine_test.h"
#include "support/scoped_environment.h"

namespace {

class IdiomaHelperTest : public EngineTest {
protected:
    // The language outlives the fixture, so it is put back here for whatever runs next in the
    // process.
    void TearDown() override { engine::Statics::resetAll(); }

    static void ExpectIdioma(Idiomas esperado) {
        EXPECT_EQ(IdiomaHelper::GetIdioma(), esperado);
        EXPECT_EQ(IdiomaHelper::indiceIdioma, static_cast<int>(esperado)) << "fields move together";
    }
};

TEST_F(IdiomaHelperTest, StartsInEnglish) {
    ExpectIdioma(Idiomas::en);
    EXPECT_EQ(IdiomaHelper::GetIdiomaString(), "en");
}

TEST_F(IdiomaHelperTest, TheRecordsLanguageWinsOverTheDevice) {
    struct Caso {
        const char* registro;
        Idiomas idioma;
        bool anotado;  // a code naming no language is logged
    };
    // Codes are matched with their case, so "DE" is unknown and logged like "xx". "eng" and "p"
    // also end in English, but without a log line.
    const std::vector<Caso> casos = {
        {"de", Idiomas::de, false}, {"ja", Idiomas::ja, false},  {"pt", Idiomas::pt, false},
        {"en", Idiomas::en, false}, {"eng", Idiomas::en, false}, {"p", Idiomas::en, false},
        {"xx", Idiomas::en, true},  {"DE", Idiomas::en, true},
    };
    // A device language that differs from most of the records shows which of the two was used.
    engine::Culture::setUserLocale("pt_BR.UTF-8");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        engine::Log::clear();
        // No case expects Russian, so a call that changed nothing would be noticed.
        IdiomaHelper::SetIdioma(Idiomas::ru);
        PlayerInfo::GetInstance()->SetIdioma(c.registro);
        IdiomaHelper::AtualizarIdioma();
        ExpectIdioma(c.idioma);
        EXPECT_EQ(engine.find("IdiomaHelper"), nullptr) << "no detector with a stored language";
        // A frame passes to show that nothing replaces the stored language later.
        frame();
        ExpectIdioma(c.idioma);
        EXPECT_EQ(engine::Log::contains(std::string("Idioma desconhecido no registro: \"") +
                                        c.registro + "\", usando en"),
                  c.anotado);
    }
}

TEST_F(IdiomaHelperTest, DetectorReadsTheDeviceLanguageOnce) {
    struct Caso {
        const char* locale;
        Idiomas idioma;
    };
    // The region plays no part: es_MX gives Spanish and fr_CA French. A language the game does not
    // speak, such as it_IT or zh_CN, gives English.
    const std::vector<Caso> casos = {
        {"pt_BR.UTF-8", Idiomas::pt}, {"zh_CN", Idiomas::en}, {"de_DE.UTF-8", Idiomas::de},
        {"ja_JP", Idiomas::ja},       {"ru_RU", Idiomas::ru}, {"es_MX", Idiomas::es},
        {"fr_CA", Idiomas::fr},       {"C", Idiomas::en},     {"it_IT", Idiomas::en},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.locale);
        engine::Culture::setUserLocale(c.locale);
        // TOTAL is no language and no case expects it, so it reveals whether the detector has run.
        IdiomaHelper::SetIdioma(Idiomas::TOTAL);
        ASSERT_TRUE(PlayerInfo::GetInstance()->GetIdioma().empty());

        IdiomaHelper::AtualizarIdioma();
        engine::Object* detector = engine.find("IdiomaHelper");
        ASSERT_NE(detector, nullptr);
        EXPECT_NE(detector->getComponent<IdiomaHelper>(), nullptr);
        EXPECT_EQ(IdiomaHelper::GetIdioma(), Idiomas::TOTAL) << "nothing before its first frame";

        frame();
        ExpectIdioma(c.idioma);
        EXPECT_EQ(engine.find("IdiomaHelper"), nullptr) << "the detector removes itself";
        // The record must stay empty, or the next case would take its language from there and
        // create no detector.
        EXPECT_TRUE(PlayerInfo::GetInstance()->GetIdioma().empty()) << "and writes no record";
    }
}

// The first of the user's languages that the game speaks wins.
TEST_F(IdiomaHelperTest, DetectorTakesTheFirstSpokenLanguageOfTheEnvironment) {
    struct Caso {
        std::vector<std::pair<const char*, const char*>> ambiente;
        Idiomas idioma;
    };
    // LANGUAGE is a list read before LANG: in "it:zh_CN:es" the first two are not spoken, so
    // Spanish wins over the German in LANG. If nothing in the list is spoken, LANG decides, as
    // with "it" and ru_RU. An empty LC_ALL is passed over.
    const std::vector<Caso> casos = {
        {{{"LANGUAGE", "fr"}}, Idiomas::fr},
        {{{"LANGUAGE", "it:zh_CN:es"}, {"LANG", "de_DE.UTF-8"}}, Idiomas::es},
        {{{"LANGUAGE", "it"}, {"LANG", "ru_RU.UTF-8"}}, Idiomas::ru},
        {{{"LANGUAGE", "zh_TW"}, {"LANG", "ko_KR.UTF-8"}}, Idiomas::en},
        {{{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, Idiomas::de},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "pt_BR.UTF-8"}}, Idiomas::ja},
        {{}, Idiomas::en},
    };
    for (const Caso& c : casos) {
        // Lives for one case, so the process gets its own variables back before the next.
        ScopedEnvironment ambiente;
        // Removes what the machine running the tests has set, so that just the case's own
        // variables count.
        for (const char* nome : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            ambiente.unset(nome);
        }
        std::string descrito;
        for (const auto& [nome, valor] : c.ambiente) {
            ambiente.set(nome, valor);
            descrito += std::string(nome) + "=" + valor + " ";
        }
        SCOPED_TRACE(descrito);
        engine::Culture::setUserLocale("");
        IdiomaHelper::SetIdioma(Idiomas::TOTAL);
        IdiomaHelper::AtualizarIdioma();
        frame();
        ExpectIdioma(c.idioma);
    }
}

TEST_F(IdiomaHelperTest, AlterarIdiomaMapsEnglishNames) {
    struct Caso {
        const char* nome;
        Idiomas idioma;
    };
    // Names are matched exactly: "portuguese" in lower case falls back to English, as do "Chinese"
    // and an empty name.
    const std::vector<Caso> casos = {
        {"English", Idiomas::en},  {"Portuguese", Idiomas::pt}, {"Spanish", Idiomas::es},
        {"French", Idiomas::fr},   {"German", Idiomas::de},     {"Russian", Idiomas::ru},
        {"Japanese", Idiomas::ja}, {"Chinese", Idiomas::en},    {"portuguese", Idiomas::en},
        {"", Idiomas::en},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        IdiomaHelper::SetIdioma(Idiomas::TOTAL);
        engine::Object& objeto = engine.createObject("IdiomaHelper");
        // Called directly on a component made by hand, so the language changes without waiting for
        // a frame.
        objeto.addComponent<IdiomaHelper>().AlterarIdioma(c.nome);
        ExpectIdioma(c.idioma);
        EXPECT_TRUE(objeto.isDestroyed());
        // The object is already marked as destroyed; a frame passes before the next case creates
        // another of the same name.
        frame();
    }
}

TEST_F(IdiomaHelperTest, SteppingWrapsBothWays) {
    // Starts after English, the initial language, and ends with it, so seven steps forward make a
    // full circle.
    const std::vector<Idiomas> ordem = {Idiomas::pt, Idiomas::es, Idiomas::fr, Idiomas::de,
                                        Idiomas::ru, Idiomas::ja, Idiomas::en};
    for (const Idiomas esperado : ordem) {
        IdiomaHelper::IdiomaSeguinte();
        ExpectIdioma(esperado);
    }
    // Skips the last element, English, because that is where the forward steps ended. The way back
    // runs from Japanese to Portuguese.
    for (auto it = ordem.rbegin() + 1; it != ordem.rend(); ++it) {
        IdiomaHelper::IdiomaAnterior();
        ExpectIdioma(*it);
    }
    IdiomaHelper::IdiomaAnterior();
    ExpectIdioma(Idiomas::en);
    // From English, the first language, a step back wraps to Japanese, the last; the step forward
    // then returns to English.
    IdiomaHelper::IdiomaAnterior();
    ExpectIdioma(Idiomas::ja);
    IdiomaHelper::IdiomaSeguinte();
    ExpectIdioma(Idiomas::en);
}

TEST_F(IdiomaHelperTest, CodesAndNativeNames) {
    struct Caso {
        Idiomas idioma;
        const char* codigo;
        const char* nativo;
    };
    // TOTAL has no native name of its own and shows "English", while its code is still "TOTAL".
    const std::vector<Caso> casos = {
        {Idiomas::en, "en", "English"}, {Idiomas::pt, "pt", "Português"},
        {Idiomas::es, "es", "Español"}, {Idiomas::fr, "fr", "Français"},
        {Idiomas::de, "de", "Deutsch"}, {Idiomas::ru, "ru", "Русский"},
        {Idiomas::ja, "ja", "日本語"},  {Idiomas::TOTAL, "TOTAL", "English"},
    };
    for (const Caso& c : casos) {
        IdiomaHelper::SetIdioma(c.idioma);
        EXPECT_EQ(IdiomaHelper::GetIdiomaString(), c.codigo);
        EXPECT_EQ(IdiomaHelper::GetIdiomaStringNativo(), c.nativo);
    }
}

TEST_F(IdiomaHelperTest, ResetGoesBackToEnglish) {
    IdiomaHelper::SetIdioma(Idiomas::ja);
    // The other tests count on this reset to start in English.
    engine::Statics::resetAll();
    ExpectIdioma(Idiomas::en);
}

}  // namespace
