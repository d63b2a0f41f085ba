/*
 * Keeps the current language as an enum value and a matching index, chosen from the player record,
 * the device or steps through the list. With an empty record, AtualizarIdioma adds a component
 * whose onStart looks for the first device language found in kLinguagens and passes its English
 * name to AlterarIdioma, which sets it and destroys the object. Setting a language changes only
 * these two statics, so texts already built need their own refresh.
 */
#include "text/IdiomaHelper.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/PlayerInfo.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/statics.h"
#include "platform/services/culture.h"

namespace {

constexpr int kTotal = static_cast<int>(Idiomas::TOTAL);

struct Linguagem {
    const char* codigo;
    const char* nomeNativo;
    const char* nomeEmIngles;
};

// In the order of Idiomas.
constexpr std::array<Linguagem, kTotal> kLinguagens = {{
    {"en", "English", "English"},
    {"pt", "Português", "Portuguese"},
    {"es", "Español", "Spanish"},
    {"fr", "Français", "French"},
    {"de", "Deutsch", "German"},
    {"ru", "Русский", "Russian"},
    {"ja", "日本語", "Japanese"},
}};

// SetIdioma stores its argument unchecked, so the string getters test it here before they index
// kLinguagens.
bool Valido(Idiomas i) {
    return static_cast<int>(i) >= 0 && static_cast<int>(i) < kTotal;
}

const engine::StaticReset s_resetIdioma([] { IdiomaHelper::SetIdioma(Idiomas::en); });

}  // namespace

Idiomas IdiomaHelper::idioma = Idiomas::en;
int IdiomaHelper::indiceIdioma = 0;

void IdiomaHelper::AtualizarIdioma() {
    const std::string& registrado = PlayerInfo::GetInstance()->GetIdioma();
    // The detector sets the language itself, in onStart. Nothing here writes its choice to the
    // record, so a later call with a record still empty detects again.
    if (registrado.empty()) {
        engine::Engine::current().createObject("IdiomaHelper").addComponent<IdiomaHelper>();
        return;
    }
    // The codes all have two letters; a record of another length gets English without the log line
    // below.
    if (registrado.size() == 2) {
        for (int i = 0; i < kTotal; ++i) {
            if (registrado == kLinguagens[i].codigo) {
                SetIdioma(static_cast<Idiomas>(i));
                return;
            }
        }
        // Only a damaged record holds a code that names no language.
        engine::Log::info("Idioma desconhecido no registro: \"" + registrado + "\", usando en");
    }
    SetIdioma(Idiomas::en);
}

void IdiomaHelper::SetIdioma(Idiomas i) {
    idioma = i;
    indiceIdioma = static_cast<int>(i);
}

Idiomas IdiomaHelper::GetIdioma() {
    return idioma;
}

std::string IdiomaHelper::GetIdiomaString() {
    return Valido(idioma) ? kLinguagens[static_cast<int>(idioma)].codigo : "TOTAL";
}

std::string IdiomaHelper::GetIdiomaStringNativo() {
    return Valido(idioma) ? kLinguagens[static_cast<int>(idioma)].nomeNativo : "English";
}

void IdiomaHelper::IdiomaSeguinte() {
    // From ja, 6 + 1 reaches 7 and wraps to en.
    const int seguinte = indiceIdioma + 1;
    SetIdioma(static_cast<Idiomas>(seguinte >= kTotal ? 0 : seguinte));
}

void IdiomaHelper::IdiomaAnterior() {
    // From en, 0 - 1 falls below zero and wraps to 6, ja.
    const int anterior = indiceIdioma - 1;
    SetIdioma(static_cast<Idiomas>(anterior < 0 ? kTotal - 1 : anterior));
}

void IdiomaHelper::AlterarIdioma(const std::string& msg) {
    Idiomas escolhido = Idiomas::en;
    for (int i = 0; i < kTotal; ++i) {
        if (msg == kLinguagens[i].nomeEmIngles) {
            escolhido = static_cast<Idiomas>(i);
        }
    }
    SetIdioma(escolhido);
    object().destroy();
}

void IdiomaHelper::onStart() {
    // The user's first language that the game speaks; none of them gives English.
    const std::vector<std::string> preferidos = engine::Culture::preferredLanguages();
    // The outer search follows the user's order, not the table's: Italian, German, French gives
    // German, although French comes first in kLinguagens.
    const auto falado = std::find_if(preferidos.begin(), preferidos.end(), [](const auto& nome) {
        return std::any_of(kLinguagens.begin(), kLinguagens.end(),
                           [&nome](const Linguagem& l) { return nome == l.nomeEmIngles; });
    });
    AlterarIdioma(falado != preferidos.end() ? *falado : preferidos.front());
}
