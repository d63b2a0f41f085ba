// The shared screen utilities: the icon button, text stacks, the interface sounds and the music.
#include <memory>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/services/culture.h"
#include "screen_test.h"
#include "screens/Utilidades.h"

namespace {

// Exercises the shared screen helpers from two sides. A small component draws an icon button and a
// text stack with the probe skin, so their rectangles can be read from the draw list; an audio
// object with two sources hands its clips to the static fields that the sound helpers play
// through. The clips are a constant level at 100 samples a second, so only their identity and
// length matter. The last test needs no engine and compares the distance writer with fresh
// formatting.
engine::AudioClipPtr Clip(const char* nome, double segundos) {
    const int taxa = 100;
    return std::make_shared<const engine::AudioClip>(
        nome, taxa, std::vector<float>(static_cast<size_t>(segundos * taxa), 0.1f));
}

// A screen that draws one icon button and remembers in which pass it was clicked.
struct BotaoDeTeste : engine::Component {
    engine::Rect rect{1162, 8, 101, 101};
    int cliques = 0;
    void onGui() override {
        // Skin and matrix come before the first control, so that the drawings carry the probe's
        // names and the rectangles are in canvas units.
        engine::Gui::setSkin(Utilidades::GetGUISkin().get());
        engine::Gui::setMatrix(GUIRects::GetInstance().matrix);
        // A press and a release are separate events, so a button that answered to both would raise
        // the count by 2 for one click.
        if (Utilidades::GetBotaoComIcone(rect, Icones::pause)) {
            ++cliques;
        }
        Utilidades::Texto({10, 20, 300, 40}, "texto",
                          {"texto100centro_sombra", "texto100centro_contorno", "texto100centro"});
    }
};

class UtilidadesTest : public ScreenTest {
protected:
    engine::AudioClipPtr click = Clip("click", 0.1);
    engine::AudioClipPtr pausa = Clip("pausa", 0.2);
    engine::AudioClipPtr despausa = Clip("despausa", 0.2);
    engine::AudioClipPtr gameover = Clip("gameover", 1.5);
    engine::AudioClipPtr musica = Clip("musica", 60);
    engine::AudioSource* trilha = nullptr;
    engine::AudioSource* efeitos = nullptr;

    // The game scene's audio as the editor sets it up: a looping music source that plays by
    // itself, and an effects source.
    engine::Object& CenaDeAudio() {
        engine::Object& o = engine.createObject("Utilidades");
        trilha = &o.addComponent<engine::AudioSource>();
        trilha->setClip(musica);
        trilha->setLoop(true);
        trilha->play();
        efeitos = &o.addComponent<engine::AudioSource>();
        Utilidades& u = o.addComponent<Utilidades>();
        u.somClickBotao = click;
        u.somPausa = pausa;
        u.somDespausa = despausa;
        u.somGameover = gameover;
        u.trilhaSonora = trilha;
        u.aSrc = efeitos;
        // The fields were filled after the component was added, so their copy into the static
        // fields can only be checked once this frame has run.
        frame();
        return o;
    }
};

TEST_F(UtilidadesTest, IconIsDrawnInsideTheButtonRelativeToItsCorner) {
    TamanhoDaTela(1280, 720);
    engine.createObject("tela").addComponent<BotaoDeTeste>();
    frames(2);
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("button").at(0), {1162, 8, 101, 101}));
    // The icon's place counts from the button's corner: 1194 - 1162 is 32 and 37 - 8 is 29.
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("botao_pause").at(0), {1194, 37, 36, 40}));
}

TEST_F(UtilidadesTest, TextIsAStackOfStylesInOneRectangle) {
    TamanhoDaTela(1280, 720);
    engine.createObject("tela").addComponent<BotaoDeTeste>();
    frames(2);
    const auto nomes = EstilosDesenhados();
    // The text is the component's last call, so its stack is the last three drawings, after the
    // button and its icon.
    const std::vector<std::string> pilha(nomes.end() - 3, nomes.end());
    EXPECT_EQ(pilha, (std::vector<std::string>{"texto100centro_sombra", "texto100centro_contorno",
                                               "texto100centro"}));
    for (const char* estilo :
         {"texto100centro_sombra", "texto100centro_contorno", "texto100centro"}) {
        EXPECT_TRUE(MesmoRetangulo(OndeFoi(estilo).at(0), {10, 20, 300, 40})) << estilo;
    }
}

TEST_F(UtilidadesTest, AClickOnTheIconCountsForTheButton) {
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{1080, 1920}}) {
        TamanhoDaTela(largura, altura);
        BotaoDeTeste& tela = engine.createObject("tela").addComponent<BotaoDeTeste>();
        frame();
        // The click falls on the icon's centre, (1212, 57), which lies inside the button's 1162 to
        // 1263 by 8 to 109.
        Clicar({1194, 37, 36, 40});
        EXPECT_EQ(tela.cliques, 1);
        Clicar({10, 200, 5, 5});  // elsewhere
        EXPECT_EQ(tela.cliques, 1);
        // The component goes before the next size is tried, so its button cannot take the next
        // component's click.
        tela.object().destroy();
        frame();
    }
}

TEST_F(UtilidadesTest, CopiesTheScenesAudioBeforeTheFirstFrame) {
    CenaDeAudio();
    EXPECT_EQ(Utilidades::s_clickBotao, click);
    EXPECT_EQ(Utilidades::s_pausa, pausa);
    EXPECT_EQ(Utilidades::s_despausa, despausa);
    EXPECT_EQ(Utilidades::s_gameover, gameover);
    EXPECT_EQ(Utilidades::s_trilhaSonora.get(), trilha);
    EXPECT_EQ(Utilidades::s_aSrc.get(), efeitos);
}

TEST_F(UtilidadesTest, MusicResumesWhereItWasPaused) {
    CenaDeAudio();
    trilha->setTime(42.5);
    Utilidades::PausarTrilhaSonora();
    EXPECT_FLOAT_EQ(Utilidades::tempoTrilha, 42.5f);
    EXPECT_FALSE(trilha->isPlaying());
    // A second passes while the music is paused; the position must not move on with it.
    runFor(1);
    Utilidades::RetomarTrilhaSonora();
    EXPECT_TRUE(trilha->isPlaying());
    EXPECT_NEAR(trilha->time(), 42.5, 1e-3);
}

TEST_F(UtilidadesTest, AnInterfaceSoundCutsTheOneStillPlaying) {
    CenaDeAudio();
    Utilidades::SomDeClickNoBotao();
    EXPECT_EQ(efeitos->clip(), click);
    frame();
    Utilidades::SomDePausa();
    EXPECT_EQ(efeitos->clip(), pausa);
    EXPECT_TRUE(efeitos->isPlaying());
    // The click sound was a frame old and lasts 0.1 s, so it was still playing. A time of 0 shows
    // that the new clip starts at its beginning and does not take over that position.
    EXPECT_NEAR(efeitos->time(), 0, 1e-6);
    Utilidades::SomDeDespausa();
    EXPECT_EQ(efeitos->clip(), despausa);
    EXPECT_TRUE(trilha->isPlaying());  // the music is another source
}

TEST_F(UtilidadesTest, GameOverReplacesTheMusicAndPlaysOnce) {
    CenaDeAudio();
    Utilidades::PararTrilhaSonora();
    EXPECT_FALSE(trilha->isPlaying());
    // The game over sound plays on the music's own source, which is why its clip is replaced and
    // its loop switched off.
    Utilidades::TocarSomGameOver();
    EXPECT_EQ(trilha->clip(), gameover);
    EXPECT_FALSE(trilha->loop());
    EXPECT_TRUE(trilha->isPlaying());
    // Longer than the 1.5 s clip: had the loop stayed on, the source would still be playing.
    runFor(2);
    EXPECT_FALSE(trilha->isPlaying());

    Utilidades::TocarTrilhaSonora();
    EXPECT_TRUE(trilha->loop());
    EXPECT_TRUE(trilha->isPlaying());
}

TEST_F(UtilidadesTest, SoundsOfAnUnloadedSceneAreSkipped) {
    engine::Object& cena = CenaDeAudio();
    cena.destroy();
    frame();
    // The static field notices that its source was destroyed and tests false. The calls below have
    // nothing to play on, and the test passes if they return without touching the old source.
    EXPECT_FALSE(Utilidades::s_aSrc);
    Utilidades::SomDeClickNoBotao();
    Utilidades::PausarTrilhaSonora();
    Utilidades::RetomarTrilhaSonora();
    Utilidades::TocarSomGameOver();
}

}  // namespace

// The shown distance is written anew only when its tenth changes; along a walk, across ties and
// the thousands, and back through zero it always reads as the distance formatted afresh.
TEST(DistanciaEscritaTest, ReadsAsTheDistanceFormattedAfresh) {
    // German writes a decimal comma and groups thousands with a point, so both marks can be told
    // from the plain format.
    engine::Culture::setUserLocale("de_DE");
    // One writer serves the whole path, because the text it keeps from one distance to the next is
    // what is being tested.
    DistanciaEscrita escrita;
    // Neighbours lie on both sides of a change: 999.94 rounds to 999.9 but 999.96 to 1000.0, which
    // adds a digit and reaches the thousands. The values just below zero test the sign of a
    // distance that rounds to nothing.
    std::vector<float> caminho = {0.0f,      0.04f,   0.05f,   0.0999f, 0.15f,   0.25f,
                                  0.2501f,   999.94f, 999.95f, 999.96f, 1000.0f, 12345.65f,
                                  12345.66f, 5.0f,    -0.04f,  -0.0f,   0.0f,    -1.05f};
    // Steps of 0.03 keep the same tenth for three or four values in a row, so the kept text is
    // used as well as replaced.
    for (float d = 0; d < 30; d += 0.03f) {
        caminho.push_back(d);
    }
    for (const float d : caminho) {
        SCOPED_TRACE(d);
        EXPECT_EQ(escrita.Texto(d), Utilidades::FormatarDistancia(d));
    }
    // The locale is static, so it is set back here rather than left German for the tests that
    // follow.
    engine::Culture::setUserLocale("");
}
