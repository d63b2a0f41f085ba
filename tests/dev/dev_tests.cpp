/*
 * Runs the two developer helpers through simulated frames and checks what they leave behind. The
 * fixture swaps the capture backend for one that only records each request, so pressing P in a
 * test yields a file name and a scale instead of an image. The screenshot tests set the game clock
 * first, since the name comes from it, then send keys and read the records. One test removes the
 * backend to reach the headless path, and the last loads a scene repeatedly and counts the objects
 * that outlive it.
 */
#include <filesystem>

#include "dev/DevHelper.h"
#include "dev/ScreenshotHelper.h"
#include "platform/services/culture.h"
#include "platform/services/screen_capture.h"
#include "platform/services/social_view.h"
#include "support/engine_test.h"

namespace {

class DevTest : public EngineTest {
protected:
    // File name without its folder, and the resolution factor, in the order the captures were
    // asked for.
    std::vector<std::pair<std::string, int>> capturas;

    DevTest() {
        // The lambda holds this, so a capture may only arrive while the fixture is alive.
        // Returning true reports success to the caller.
        engine::ScreenCapture::setBackend([this](const std::filesystem::path& f, int s) {
            capturas.emplace_back(f.filename().string(), s);
            return true;
        });
    }
};

TEST_F(DevTest, TheFileNameWritesTheGameTimeAsTheCultureDoes) {
    const struct {
        const char* cultura;
        float tempo;
        const char* nome;
    } casos[] = {
        {"en_US", 12.5f, "Screenshot12.5.png"},       {"de_DE", 12.5f, "Screenshot12,5.png"},
        {"pt_BR", 12.5f, "Screenshot12,5.png"},       {"en_US", 3.0f, "Screenshot3.png"},
        {"en_US", 1234.75f, "Screenshot1234.75.png"},
    };
    // Only the decimal separator follows the culture: 3.0 gives "3" with no decimals, and 1234.75
    // gets no thousands separator.
    for (const auto& c : casos) {
        engine::Culture::setUserLocale(c.cultura);
        EXPECT_EQ(ScreenshotHelper::NomeDoArquivo(c.tempo), c.nome) << c.cultura;
    }
}

TEST_F(DevTest, ThePKeyAtTwelveAndAHalfSecondsSavesScreenshot12_5AtThreeTimesTheResolution) {
    engine::Culture::setUserLocale("en_US");
    engine.createObject("dev").addComponent<ScreenshotHelper>();
    // 50 frames of 0.25 s make exactly 12.5 s, because 0.25 has an exact binary form. The key
    // frames that follow last 0 s, so the clock still reads 12.5 when P arrives.
    frames(50, 0.25);
    frame(key(engine::Key::Return), 0);
    EXPECT_TRUE(capturas.empty());
    frame(key(engine::Key::P), 0);
    ASSERT_EQ(capturas.size(), 1u);
    EXPECT_EQ(capturas[0].first, "Screenshot12.5.png");
    EXPECT_EQ(capturas[0].second, 3);
}

TEST_F(DevTest, WhilePausedTwoPressesGiveTheSameName) {
    engine.createObject("dev").addComponent<ScreenshotHelper>();
    frames(10);
    // With the time scale at 0 the 30 frames between the presses add no game time, so both names
    // come from the same instant. Both requests still reach the backend.
    engine.setTimeScale(0);
    frame(key(engine::Key::P));
    frames(30);
    frame(key(engine::Key::P));
    ASSERT_EQ(capturas.size(), 2u);
    EXPECT_EQ(capturas[0].first, capturas[1].first);
}

// Typing "p" gives both the P key and the text "p": while a name is typed it is only a letter.
TEST_F(DevTest, WhileANameIsTypedPIsALetterAndTakesNoScreenshot) {
    engine.createObject("dev").addComponent<ScreenshotHelper>();
    engine::SocialViewContent board{"Leaderboard", "", "", {}};
    board.playerName = "Ana";
    engine::openSocialView(engine::SocialView::Leaderboard, board);
    // Return starts the editing with the present name as the draft, which is why the typed " p"
    // ends up after "Ana".
    frame(key(engine::Key::Return));
    engine::FrameInput typed;
    for (const auto& [k, text] : {std::pair{engine::Key::Space, " "}, {engine::Key::P, "p"}}) {
        typed.events.push_back({engine::InputEvent::Type::KeyDown, {0, 0}, k});
        typed.events.push_back(
            {engine::InputEvent::Type::Text, {0, 0}, engine::Key::Unknown, text});
    }
    frame(typed);
    const auto& field = *engine.find("SocialView")->getComponent<engine::SocialViewOverlay>();
    EXPECT_EQ(field.draft(), "Ana p");
    EXPECT_TRUE(capturas.empty());
    // The second Return keeps the draft as the player's name and ends the editing, which gives P
    // its other use back.
    frame(key(engine::Key::Return));
    EXPECT_EQ(field.playerName(), "Ana p");
    frame(key(engine::Key::P));
    EXPECT_EQ(capturas.size(), 1u) << "once the name is kept, P is the screenshot key again";
}

TEST_F(DevTest, HeadlessThePKeyWritesNothingAndSaysWhy) {
    engine::ScreenCapture::setBackend(nullptr);
    engine.createObject("dev").addComponent<ScreenshotHelper>();
    frame(key(engine::Key::P));
    ASSERT_FALSE(engine::Log::lines().empty());
    // rfind from position 0 can match only at the start, so a result of 0 means that the last
    // logged line begins with this text.
    EXPECT_EQ(engine::Log::lines().back().text.rfind("screenshot: no renderer in headless mode", 0),
              0u);
}

TEST_F(DevTest, EachLoadOfItsSceneAddsOneMoreSurvivingCopy) {
    engine::Engine::registerScene("dev-cena", [](engine::Engine& e) {
        e.createObject("DevHelper").addComponent<DevHelper>();
        e.createObject("outro");
    });
    auto copias = [&] {
        int n = 0;
        for (const auto& o : engine.objects()) {
            n += o->name() == "DevHelper" ? 1 : 0;
        }
        return n;
    };
    engine.loadScene("dev-cena");
    frames(2);
    EXPECT_EQ(copias(), 1);
    // Each load adds one DevHelper to those already there and replaces "outro". After load 2 there
    // are 2 copies and 1 other object, 3 in all, hence carga + 1.
    for (int carga = 2; carga <= 3; ++carga) {
        engine.loadScene("dev-cena");
        frames(2);
        EXPECT_EQ(copias(), carga);
        EXPECT_EQ(engine.objects().size(), static_cast<size_t>(carga + 1))
            << "the other object of the scene does not survive";
    }
}

}  // namespace
