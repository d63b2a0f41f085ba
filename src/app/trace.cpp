#include "app/trace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

#include "game/GameManager.h"
#include "platform/core/numbers.h"
#include "player/PlayerStatus.h"
#include "screens/TelaAtual.h"

namespace {

// A few hundred lines: a write to the stream for every few seconds of play.
constexpr size_t kWrittenAtOnce = 64 * 1024;
// Room for a line with every field and long numbers.
constexpr size_t kLongestLine = 512;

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

// The active screen: splash, menu, options, intro, run, paused, score, ad, leaderboard or
// achievements.
std::string_view ActiveScreen() {
    // In the order of Tela.
    static constexpr std::array<std::string_view, 10> kNomes{
        "splash", "menu",  "options", "intro",       "run",
        "paused", "score", "ad",      "leaderboard", "achievements"};
    return kNomes[static_cast<size_t>(TelaAtual::Get())];
}

// Appends to a line numbers with exactly the digits of printf's %.Nf and %g, and null where a
// value is not finite, so every line stays valid JSON.
class Linha {
public:
    explicit Linha(std::string& destino) : linha(destino) {}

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
        engine::numbers::appendGeneral(linha, valor, 6);
        return *this;
    }
    Linha& Inteiro(long valor) {
        char buffer[24];
        linha.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, valor).ptr);
        return *this;
    }

private:
    std::string& linha;
};

void EscreverLinha(std::string& destino, const engine::Engine& e, const PlayerStatus* status) {
    // Positions in world units: the origin's moves added back.
    const double origem = e.originOffset().z;
    Linha l(destino);
    l.Texto("{\"frame\":").Inteiro(e.frameCount());
    l.Texto(",\"time\":").Fixo(e.unscaledTime(), 6);
    l.Texto(",\"gameTime\":").Fixo(e.gameTime(), 6);
    l.Texto(",\"timeScale\":").Geral(e.timeScale());
    l.Texto(",\"scene\":\"").Texto(e.sceneName());
    l.Texto("\",\"screen\":\"").Texto(ActiveScreen()).Texto("\"");
    if (status) {
        l.Texto(",\"z\":").Fixo(status->object().position().z + origem, 6);
        l.Texto(",\"balance\":").Fixo(status->equilibrio, 6);
        l.Texto(",\"fallen\":").Texto(status->caiu ? "true" : "false");
        l.Texto(",\"distance\":").Fixo(status->distanciaPercorrida, 6);
    }
    if (const GameManager* gm = GameManager::GetInstance(); gm && e.sceneName() == "Jogo") {
        int ativos = 0;
        for (const engine::Object* o : gm->poolObjCenario) {
            ativos += o->activeSelf() ? 1 : 0;
        }
        l.Texto(",\"wind\":").Fixo(gm->forcaDoVento, 6);
        l.Texto(",\"track\":").Fixo(gm->posUltimoCenarioColocado.z + origem, 1);
        l.Texto(",\"scenery\":").Inteiro(ativos);
        if (const engine::Object* abutre = gm->inimigoInstanciado.get()) {
            const engine::Vector3 posicao = abutre->position();
            l.Texto(",\"vultureZ\":").Fixo(posicao.z + origem, 6);
            l.Texto(",\"vultureX\":").Fixo(posicao.x, 6);
        }
    }
    l.Texto("}\n");
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& o) : out(o) {}

TraceWriter::~TraceWriter() {
    WriteWaiting();
}

void TraceWriter::Write(const engine::Engine& engine) {
    // Taken at the first line: a game without a trace keeps no buffer.
    if (waiting.capacity() < kWrittenAtOnce + kLongestLine) {
        waiting.reserve(kWrittenAtOnce + kLongestLine);
    }
    EscreverLinha(waiting, engine, Status(engine));
    if (waiting.size() >= kWrittenAtOnce) {
        WriteWaiting();
    }
}

void TraceWriter::Flush() {
    WriteWaiting();
    out.flush();
}

void TraceWriter::WriteWaiting() {
    out.write(waiting.data(), static_cast<std::streamsize>(waiting.size()));
    waiting.clear();
}

const PlayerStatus* TraceWriter::Status(const engine::Engine& engine) {
    // Objects join the scene at its end, so the first one found stays the first while it lives.
    if (const PlayerStatus* known = status.get();
        known && !known->isDestroyed() && !known->object().isDestroyed()) {
        return known;
    }
    status = Encontrar<PlayerStatus>(engine);
    return status.get();
}

std::string TraceLine(const engine::Engine& engine) {
    std::string line;
    EscreverLinha(line, engine, Encontrar<PlayerStatus>(engine));
    line.pop_back();
    return line;
}
