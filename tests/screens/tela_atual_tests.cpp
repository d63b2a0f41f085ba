// The record of the open screen, as the screens keep it through a visit of the game scene.
#include "cena_de_jogo.h"
#include "screens/TelaAtual.h"

namespace {

class TelaAtualTest : public CenaDeJogoTest {};

TEST_F(TelaAtualTest, EachScreenIsRecordedWhileItIsOpen) {
    const GUIRects& r = GUIRects::GetInstance();
    CarregarEEsperarMenu();
    EXPECT_EQ(TelaAtual::Get(), Tela::Menu);
    Clicar(r.btOpcoes);
    EXPECT_EQ(TelaAtual::Get(), Tela::Opcoes);
    Clicar(r.btVoltar);
    EXPECT_EQ(TelaAtual::Get(), Tela::Menu);
    for (const auto& [botao, vista] :
         {std::pair{r.btPlacares, Tela::Placar}, std::pair{r.btConquistas, Tela::Conquistas}}) {
        Clicar(botao);
        EXPECT_EQ(TelaAtual::Get(), vista);
        frame(key(engine::Key::Escape));  // closes the view, and only the view
        EXPECT_EQ(TelaAtual::Get(), Tela::Menu);
    }

    Clicar(r.btJogar);
    EXPECT_EQ(TelaAtual::Get(), Tela::Intro);
    while (Menu() && engine.unscaledTime() < 100) {
        frame();
    }
    EXPECT_EQ(TelaAtual::Get(), Tela::Jogo);
    frame(key(engine::Key::Escape));
    EXPECT_EQ(TelaAtual::Get(), Tela::Pausa);
    frame(key(engine::Key::Escape));
    EXPECT_EQ(TelaAtual::Get(), Tela::Jogo);

    Status()->caiu = true;
    frame();
    EXPECT_EQ(TelaAtual::Get(), Tela::Jogo);  // the run's end, until the score screen opens
    runFor(1.05);
    EXPECT_EQ(TelaAtual::Get(), Tela::Pontos);
}

}  // namespace
