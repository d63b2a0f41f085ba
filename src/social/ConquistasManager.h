#pragma once
// The achievement catalogue (text resource "XML/conquistas"), read once per process, and the
// evaluation of a finished run against it. The social service keeps the unlocks; the game keeps
// no memory of them and reports every qualifying run.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/statics.h"
#include "social/Conquista.h"

class ConquistasManager {
public:
    static constexpr int kTotalConquistas = 9;
    using Lista = std::array<Conquista, kTotalConquistas>;

    // The single manager; the first call reads the catalogue.
    static ConquistasManager* GetInstance();

    // Reads the catalogue resource; see Ler.
    ConquistasManager();

    // The nine entries of a catalogue text, in document order. A catalogue that breaks the rules
    // (not exactly nine entries, a missing attribute, a number that does not parse, an XML error)
    // is refused with one log line: nothing is returned.
    static std::optional<Lista> Ler(const std::string& texto);

    void VerificarDesempenho(const std::string& nivel, float distanciaPercorrida,
                             float tempoEquilibrando);
    void DesbloquearConquista(const Conquista& conquista);

    std::optional<Lista> listaConquistas;
    bool pronto = false;

private:
    static std::unique_ptr<ConquistasManager> instance;
    static const engine::StaticReset resetInstance;

    // Gives the social service's own achievements view the names of the catalogue.
    void ApresentarAoServico() const;
};
