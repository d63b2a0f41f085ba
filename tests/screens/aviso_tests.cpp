// The notice over the screens: where it shows, how long, and its fading.
#include "cena_de_jogo.h"

namespace {

// Shows one notice on a landscape and on a portrait screen and reads the recorded draws while it
// is opaque, half faded and gone.
class AvisoTest : public CenaDeJogoTest {};

TEST_F(AvisoTest, ShowsOverTheScreenForAFewSecondsThenFades) {
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(largura) + "x" + std::to_string(altura));
        TamanhoDaTela(largura, altura);
        CarregarEEsperarMenu();
        Aviso::Mostrar(TextosEnum::Pagina_nao_abriu);
        frame();
        const GUIRects& r = GUIRects::GetInstance();
        const engine::Rect caixa = OndeFoi("box").at(0);
        EXPECT_NEAR(caixa.center().x, r.GetWidthFixo() / 2, 0.5f);
        EXPECT_NEAR(caixa.center().y, r.GetHeightFixo() / 2, 0.5f);
        EXPECT_LE(caixa.width, r.GetWidthFixo());
        EXPECT_EQ(Desenhos().back().alfa, 1);

        // Stopping half a fade before the end should give an alpha of about 0.5. One whole fade
        // more then lands half a fade past the end, clear of frame rounding.
        runFor(Aviso::kDuracao - Aviso::kDesvanecer / 2);
        EXPECT_NEAR(Desenhos().back().alfa, 0.5f, 0.05f);
        EXPECT_EQ(Desenhos().back().estilo, "texto40centro");

        runFor(Aviso::kDesvanecer);
        EXPECT_FALSE(Aviso::Atual().has_value());
        EXPECT_FALSE(Desenhou("box"));
    }
}

}  // namespace
