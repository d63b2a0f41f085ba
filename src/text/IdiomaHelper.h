#pragma once
// The current language of the game's texts. It comes from the player record, or, while the
// player never chose one, from the device's language, detected once by a short-lived scene
// object carrying this component.
#include <string>

#include "platform/core/component.h"

// The languages; a member's name is the code the player record stores.
enum class Idiomas { en = 0, pt = 1, es = 2, fr = 3, de = 4, ru = 5, ja = 6, TOTAL = 7 };

class IdiomaHelper : public engine::Component {
public:
    // Always set together, to the same language.
    static Idiomas idioma;
    static int indiceIdioma;

    // Takes the language of the player record; without one, starts the device-language detector.
    static void AtualizarIdioma();
    static void SetIdioma(Idiomas i);
    static Idiomas GetIdioma();
    // "en" ... "ja".
    static std::string GetIdiomaString();
    // The language's own name ("Português"); English for anything outside pt ... ja.
    static std::string GetIdiomaStringNativo();
    // Steps through the seven languages, wrapping at either end.
    static void IdiomaSeguinte();
    static void IdiomaAnterior();

    // The detector's answer: msg is a language's English name ("Portuguese"); any name not
    // listed gives English. Removes the detector's scene object.
    void AlterarIdioma(const std::string& msg);

    void onStart() override;
};
