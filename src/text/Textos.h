#pragma once
// Every text the screens draw, in the current language, and the text of the score post.
#include <array>
#include <memory>
#include <string>

namespace engine {
struct StaticReset;
}

// The texts, in table order; TOTAL is their number.
enum class TextosEnum {
    Distancia,
    Melhor,
    Avaliar,
    Mais_jogos,
    Recorde,
    Jogo_em_pausa,
    Audio,
    Modo_economico,
    Tutorial,
    Off_on,
    Configuracoes,
    Idioma,
    Novo,
    Conectando,
    Desconectar,
    TUT_Andar,
    TUT_Equilibrar,
    Pressione_para_andar,
    Pressione_para_equilibrar,
    Pressione_para_jogar,
    Toque_para_jogar,
    Pagina_nao_abriu,  // the notice shown when no browser opened a link
    // The tutorial's hints on a desktop with neither touch screen nor accelerometer.
    TUT_Andar_Teclado,
    TUT_Equilibrar_Teclado,
    // The notice of an unlocked achievement, and the achievements' names.
    Conquista_desbloqueada,
    CQ_Latao,
    CQ_Bronze,
    CQ_Prata,
    CQ_Ouro,
    CQ_Platina,
    CQ_Equilibrista,
    CQ_Equilibrista_pro,
    CQ_Mestre,
    CQ_Deus,
    TOTAL,
};

class Textos {
public:
    // The table, built for the current language on the first call.
    static Textos* GetInstance();
    // What the screens call at each draw.
    static const std::string& GetTexto(TextosEnum t);

    // An entry never filled is empty and draws as nothing.
    const std::string& getTexto(TextosEnum t) const;
    // Fills the table for the current language (after the player changes it).
    void AtualizarTextos();
    // The score post for a distance in the current language, escaped as a URL query value and
    // followed by the hashtags parameter.
    std::string GetTextoTwitter(float vlDistancia) const;

private:
    std::array<std::string, static_cast<size_t>(TextosEnum::TOTAL)> textos;

    static std::unique_ptr<Textos> instance;
    static const engine::StaticReset s_reset;
};
