#pragma once
// The notice of an unlocked achievement, as a phone's social service shows one: a banner that
// slides in at the top over whatever screen shows, with the trophy, "achievement unlocked" and
// the achievement's name in the current language, for a few seconds; unlocks that come together
// show one after another. The game scene holds one, drawn after every screen; the queue outlives
// scene loads, so "play again" does not cut a notice short.
#include <deque>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/services/social_service.h"

class AvisoDeConquista : public engine::Component {
public:
    // Seconds of unscaled time each notice shows: it slides in, stays, and fades its last part.
    static constexpr double kDuracao = 3.5;
    static constexpr double kEntrada = 0.3;
    static constexpr double kDesvanecer = 0.5;

    // Queues the notice of an achievement the social service has unlocked.
    static void Mostrar(const engine::AchievementInfo& conquista);
    static void Esconder();
    // The name shown now, in the current language, if a notice shows.
    static std::optional<std::string> Atual();

    // Listens to the social service's unlocks.
    void onCreate() override;
    void onGui() override;

private:
    static std::deque<engine::AchievementInfo> s_fila;
    static double s_inicio;  // when the first of the queue began to show

    // Drops the notices whose time is over; the next one starts then.
    static void Avancar();
    static std::string NomeNoIdioma(const engine::AchievementInfo& conquista);
    static engine::Rect Faixa(double mostrado);
};
