#pragma once
// Which screen the game shows. The game's screens set it as they open and close; the ad card and
// the social service's views are drawn and closed by their services, which are asked directly,
// so the answer never goes stale when one of them closes on its own.
enum class Tela { Splash, Menu, Opcoes, Intro, Jogo, Pausa, Pontos, Anuncio, Placar, Conquistas };

class TelaAtual {
public:
    static Tela Get();
    static void Definir(Tela tela);

private:
    static Tela s_tela;
};
