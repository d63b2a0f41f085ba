#pragma once
// A short notice over whatever screen shows, in the current language: it stays a few seconds and
// fades out; a newer notice replaces the one shown. The game scene holds one, drawn after every
// screen.
#include <optional>

#include "platform/core/component.h"
#include "text/Textos.h"

class Aviso : public engine::Component {
public:
    // Seconds of unscaled time a notice is shown, the last of them fading.
    static constexpr double kDuracao = 3.5;
    static constexpr double kDesvanecer = 0.5;

    static void Mostrar(TextosEnum texto);
    static void Esconder();
    // The notice shown now, if any.
    static std::optional<TextosEnum> Atual();

    void onGui() override;

private:
    static std::optional<TextosEnum> s_texto;
    static double s_inicio;
};
