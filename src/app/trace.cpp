/*
 * Builds a frame's trace line by reading the engine, the player's status and the game manager.
 * TraceLine chains appends on one Linha, which starts empty: the first piece brings the opening
 * brace and Fim adds the closing one. The player's fields and the run's fields are left out when
 * their source is absent, so readers of the trace must accept lines without them.
 */
#include "app/trace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "game/GameManager.h"
#include "platform/core/numbers.h"
#include "player/PlayerStatus.h"
#include "screens/TelaAtual.h"

namespace {

// The first component of type T on an object not marked destroyed, in the engine's object order;
// null when there is none.
template <class T>
T* Encontrar(const engine::Engine& e) {
    for (const auto& o : e.objects()) {
        if (T* c = o->getComponent<T>(); c && !o->isDestroyed()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

std::string ActiveScreen() {
    // In the order of Tela.
    static constexpr std::array<const char*, 10> kNomes{
        "splash", "menu",  "options", "intro",       "run",
        "paused", "score", "ad",      "leaderboard", "achievements"};
    // The enum's value is the index, so a screen added to Tela needs its name at the same place in
    // the array.
    return kNomes[static_cast<size_t>(TelaAtual::Get())];
}

namespace {

// Numbers with exactly the digits of printf's %.Nf and %g, and null where a value is not finite, so
// every line stays valid JSON.
class Linha {
public:
    // Appends the text as it is: the caller supplies quotes, commas and key names.
    Linha& Texto(std::string_view texto) {
        linha.append(texto);
        return *this;
    }
    Linha& Fixo(double valor, int decimais) {
        if (!std::isfinite(valor)) {
            return Texto("null");
        }
        engine::numbers::appendFixed(linha, valor, decimais);
        return *this;
    }
    Linha& Geral(double valor) {
        if (!std::isfinite(valor)) {
            return Texto("null");
        }
        // Six significant digits, as %g gives by default.
        engine::numbers::appendGeneral(linha, valor, 6);
        return *this;
    }
    Linha& Inteiro(long valor) {
        char buffer[24];
        // 24 characters hold the longest 64-bit value, 20 with its sign. to_chars writes no
        // terminator, so the end pointer it returns bounds the append.
        linha.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, valor).ptr);
        return *this;
    }
    // Moves the text out, so it has to be the last call on the object.
    std::string Fim() {
        linha += '}';
        return std::move(linha);
    }

private:
    std::string linha;
};

}  // namespace

std::string TraceLine(const engine::Engine& e) {
    // Positions in world units: the origin's moves added back.
    const double origem = e.originOffset().z;
    Linha l;
    l.Texto("{\"frame\":").Inteiro(e.frameCount());
    l.Texto(",\"time\":").Fixo(e.unscaledTime(), 6);
    l.Texto(",\"gameTime\":").Fixo(e.gameTime(), 6);
    l.Texto(",\"timeScale\":").Geral(e.timeScale());
    l.Texto(",\"scene\":\"").Texto(e.sceneName());
    l.Texto("\",\"screen\":\"").Texto(ActiveScreen()).Texto("\"");
    if (const PlayerStatus* status = Encontrar<PlayerStatus>(e)) {
        // With an origin offset of 1000, a player at z 20 is written as 1020, so the value does
        // not jump when the origin moves.
        l.Texto(",\"z\":").Fixo(status->object().position().z + origem, 6);
        l.Texto(",\"balance\":").Fixo(status->equilibrio, 6);
        l.Texto(",\"fallen\":").Texto(status->caiu ? "true" : "false");
        l.Texto(",\"distance\":").Fixo(status->distanciaPercorrida, 6);
    }
    // The run's values are written only in the scene "Jogo", even if a manager exists elsewhere.
    if (const GameManager* gm = GameManager::GetInstance(); gm && e.sceneName() == "Jogo") {
        int ativos = 0;
        for (const engine::Object* o : gm->poolObjCenario) {
            ativos += o->activeSelf() ? 1 : 0;
        }
        l.Texto(",\"wind\":").Fixo(gm->forcaDoVento, 6);
        l.Texto(",\"track\":").Fixo(gm->posUltimoCenarioColocado.z + origem, 1);
        l.Texto(",\"scenery\":").Inteiro(ativos);
        if (gm->inimigoInstanciado) {
            const engine::Vector3 abutre = gm->inimigoInstanciado->position();
            l.Texto(",\"vultureZ\":").Fixo(abutre.z + origem, 6);
            // Only z has the origin added back; x is written as the object holds it.
            l.Texto(",\"vultureX\":").Fixo(abutre.x, 6);
        }
    }
    return l.Fim();
}
