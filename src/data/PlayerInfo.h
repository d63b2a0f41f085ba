#pragma once
// The player's persistent record: the best distance and four settings, kept as one line of XML
// under the stored-settings key "pix". One record per process, loaded on the first request and
// written only when asked.
#include <memory>
#include <string>

namespace engine {
struct StaticReset;
}

class PlayerInfo {
public:
    // Best distance of one run, in scene units (shown unchanged as metres). Only ever raised.
    float distancia = 0;
    int som = 1;
    int modoEconomico = 0;
    // Two-letter code of the chosen language; empty while the device's language is used.
    std::string idioma;
    int tutorial = 1;

    // The player has opened the store's rating page. Kept under "av", not in the record.
    static bool avaliouJogo;

    // The record; the first call creates and loads it, later calls never load again.
    static PlayerInfo* GetInstance();

    float GetDistancia() const { return distancia; }
    int GetAudio() const { return som; }
    int GetModoEconomico() const { return modoEconomico; }
    const std::string& GetIdioma() const { return idioma; }
    int GetTutorial() const { return tutorial; }

    void SetAudio(int vl) { som = vl; }
    void SetModoEconomico(int vl) { modoEconomico = vl; }
    void SetIdioma(std::string vl) { idioma = std::move(vl); }
    void SetTutorial(int vl) { tutorial = vl; }
    // Raises the best distance to vl when it is greater; formatar: vl is counted in tenths.
    void SetMaiorDistancia(float vl, bool formatar);

    // Reads the stored record into the fields. Of a damaged record every field that still reads
    // is kept; the damage is logged and the text copied beside the database, so that nothing the
    // player had is lost.
    void Carregar();
    // Writes the record under "pix" and flushes the stored settings.
    void Salvar() const;

private:
    static std::unique_ptr<PlayerInfo> instance;
    static const engine::StaticReset s_reset;

    std::string MontarTexto() const;
};
