// The notice of an unlocked achievement: it comes with the social service's first unlock, names
// the achievement in the player's language, shows at the top for a few seconds and goes; unlocks
// that come together show in turn, and what was unlocked before is not announced again.
#include "cena_de_jogo.h"
#include "platform/services/social_service.h"
#include "social/ConquistasManager.h"
#include "text/IdiomaHelper.h"
#include "text/Textos.h"

namespace {

class AvisoDeConquistaTest : public CenaDeJogoTest {
protected:
    void SetUp() override {
        ConquistasManager::GetInstance();
        CarregarEEsperarMenu();
    }

    static void Desbloquear(const char* id, double progresso = 100) {
        engine::social().reportAchievement(id, progresso, nullptr);
    }
};

TEST_F(AvisoDeConquistaTest, AnUnlockShowsItsNameInThePlayersLanguageAtTheTopThenGoes) {
    const struct {
        Idiomas idioma;
        const char* id;
        const char* nome;
    } casos[] = {{Idiomas::pt, "CgkI_bronze_medal", "Medalha de bronze"},
                 {Idiomas::ja, "CgkI_balancer_god", "バランスの神"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        IdiomaHelper::SetIdioma(c.idioma);
        Textos::GetInstance()->AtualizarTextos();
        Desbloquear(c.id);
        frame();
        EXPECT_EQ(AvisoDeConquista::Atual(), c.nome);
        runFor(AvisoDeConquista::kEntrada);
        ASSERT_TRUE(Desenhou("icone_trofeu"));
        const engine::Rect faixa = OndeFoi("faixa_conquista").at(0);
        EXPECT_NEAR(faixa.center().x, GUIRects::GetInstance().GetWidthFixo() / 2, 0.5f);
        EXPECT_GE(faixa.y, 0);
        EXPECT_LT(faixa.y, 40) << "at the top, clear of the screen's own notices";
        EXPECT_EQ(Desenhos().back().alfa, 1);

        runFor(AvisoDeConquista::kDuracao - AvisoDeConquista::kEntrada);
        EXPECT_FALSE(AvisoDeConquista::Atual());
        EXPECT_FALSE(Desenhou("icone_trofeu"));
    }
}

TEST_F(AvisoDeConquistaTest, UnlocksThatComeTogetherShowOneAfterAnother) {
    Desbloquear("CgkI_brass_medal");
    Desbloquear("CgkI_bronze_medal");
    frame();
    EXPECT_EQ(AvisoDeConquista::Atual(), "Brass medal");
    runFor(AvisoDeConquista::kDuracao);
    EXPECT_EQ(AvisoDeConquista::Atual(), "Bronze medal");
    runFor(AvisoDeConquista::kDuracao);
    EXPECT_FALSE(AvisoDeConquista::Atual());
}

TEST_F(AvisoDeConquistaTest, OnlyTheFirstFullUnlockIsAnnounced) {
    Desbloquear("CgkI_silver_medal", 50);
    frame();
    EXPECT_FALSE(AvisoDeConquista::Atual()) << "progress alone unlocks nothing";
    Desbloquear("CgkI_silver_medal");
    frame();
    EXPECT_EQ(AvisoDeConquista::Atual(), "Silver medal");
    runFor(AvisoDeConquista::kDuracao);
    Desbloquear("CgkI_silver_medal");
    frame();
    EXPECT_FALSE(AvisoDeConquista::Atual()) << "unlocked before";
}

// An achievement the catalogue does not know keeps the service's name for it.
TEST_F(AvisoDeConquistaTest, AnUnknownAchievementShowsTheServicesName) {
    Desbloquear("CgkI_someone_elses");
    frame();
    EXPECT_EQ(AvisoDeConquista::Atual(), "CgkI_someone_elses");
}

// A notice shown when the player presses "play again" stays up while the game scene reloads.
TEST_F(AvisoDeConquistaTest, ANoticeOutlivesTheSceneReload) {
    Desbloquear("CgkI_gold_medal");
    frame();
    runFor(1);
    Carregar();
    EXPECT_EQ(AvisoDeConquista::Atual(), "Gold medal");
    EXPECT_TRUE(Desenhou("icone_trofeu"));
}

}  // namespace
