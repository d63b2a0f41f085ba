/*
 * Drives interstitial loading and showing frame by frame and checks what reaches the game and
 * when. A load is requested through the fixture, its completion stores the ad or the error at a
 * later frame, and listen() turns the ad's notifications into strings so that their order and
 * number can be compared. Calls such as show() change isShowing() at once, while the notifications
 * need a further frame. The load delay therefore has to be set before the load, and handlers
 * attached before show().
 */
#include <thread>

#include "platform/core/app_identity.h"
#include "platform/gui/gui.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/url_opener.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// A button of the game under the card, earlier in the scene.
struct GameButton : Component {
    // Counts presses that got past the card. The button covers 1280 by 720, so a press let through
    // anywhere in that area shows up here.
    int clicks = 0;
    void onGui() override {
        if (Gui::button({0, 0, 1280, 720}, "", "")) {
            ++clicks;
        }
    }
};

// Holds one ad, one error and a log of notifications per test. The handlers capture the fixture,
// so they write to these members whenever a frame delivers something.
class AdSdkTest : public EngineTest {
protected:
    Gui gui;
    AdSdkTest() { engine.setGui(&gui); }

    std::optional<Interstitial> ad;
    std::optional<AdError> error;
    // Counts completions separately from ad and error, so a test can tell a load that has not
    // finished from one that finished without an ad.
    int completions = 0;
    std::vector<std::string> notes;

    void load() {
        AdSdk::loadInterstitial("unit", AdRequest{},
                                [this](std::optional<Interstitial> a, std::optional<AdError> e) {
                                    ++completions;
                                    ad = std::move(a);
                                    error = std::move(e);
                                });
    }
    void loadAndWait() {
        load();
        // Stops at the first completion, whether it brings an ad or an error, and gives up after
        // 60 frames so that a load that does not finish fails the assertion below and cannot hang
        // the suite.
        for (int i = 0; i < 60 && completions == 0; ++i) {
            frame();
        }
        ASSERT_TRUE(ad.has_value());
    }
    void listen(Interstitial& a) {
        // The amount and the currency go into one string, so a payment of 0 in USD is logged as
        // "paid 0 USD" and can be compared in sequence with the other notes.
        a.onPaid([this](int64_t v, const std::string& c) {
            notes.push_back("paid " + std::to_string(v) + " " + c);
        });
        a.onImpression([this] { notes.push_back("impression"); });
        a.onClicked([this] { notes.push_back("clicked"); });
        a.onOpened([this] { notes.push_back("opened"); });
        a.onClosed([this] { notes.push_back("closed"); });
        a.onFailedToOpen([this](const AdError& e) { notes.push_back("failed: " + e.message); });
    }
    // Builds one frame's input with all the events at the same point, in the order given. A press
    // and a release in one list make a whole click within a single frame; two calls spread it over
    // two.
    static FrameInput at(Vector2 p, std::initializer_list<InputEvent::Type> types) {
        FrameInput in;
        for (const InputEvent::Type t : types) {
            in.events.push_back({t, p, Key::Unknown});
        }
        return in;
    }
};

TEST_F(AdSdkTest, ALoadCompletesOnTheMainThreadOnceItsTimeHasPassedOnTheEngineClock) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    // Negative means not yet completed, since a completion stores the engine's time here.
    double doneAt = -1;
    AdSdk::loadInterstitial("unit", AdRequest{},
                            [&](std::optional<Interstitial> a, std::optional<AdError> e) {
                                ranOn = std::this_thread::get_id();
                                doneAt = engine.unscaledTime();
                                ad = std::move(a);
                                error = std::move(e);
                            });
    // Wall-clock time alone delivers nothing: the main thread takes the result at a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LT(doneAt, 0);
    runFor(0.5);
    ASSERT_TRUE(ad.has_value());
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_GE(doneAt, AdSdk::kDefaultLoadDelay);
    // The upper bound allows two frames past the delay: the result is taken at a frame, so it can
    // come slightly late but not by an open amount.
    EXPECT_LT(doneAt, AdSdk::kDefaultLoadDelay + 2 * kFrame);
    EXPECT_TRUE(ad->canShow());
    EXPECT_NE(ad->responseInfo().find("unit"), std::string::npos);
}

// A headless clock runs far ahead of the wall: an hour's load on it must not hold the main
// thread for an hour of real time (the suite's timeout would end this test).
TEST_F(AdSdkTest, ALoadDueOnAFastEngineClockDoesNotWaitForTheWall) {
    AdSdk::setLoadDelay(3600);
    load();
    // The extra 0.1 carries the clock past the due time of 3600, so the one completion must have
    // arrived by the end of the run.
    runFor(3600.1, 1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ad.has_value());
}

TEST_F(AdSdkTest, TurnedOffTheLoadsFailWithAnError) {
    AdSdk::setDisabled(true);
    // With no delay a single frame is enough, which shows that a refused load still reports
    // through the same completion and does not stay silent.
    AdSdk::setLoadDelay(0);
    load();
    frame();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ad.has_value());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->message.empty());
}

TEST_F(AdSdkTest, ShowingRaisesOpenedImpressionAndPaidOnceThenTheBackKeyCloses) {
    AdSdk::setLoadDelay(0);
    loadAndWait();
    listen(*ad);
    ad->show();
    EXPECT_TRUE(AdSdk::isShowing());
    EXPECT_FALSE(ad->canShow());
    EXPECT_TRUE(notes.empty()) << "notifications reach the handlers at a frame start";
    // The list is compared whole after two frames, so a notification repeated in the second frame
    // would fail the test as surely as one out of order.
    frame();
    frame();
    EXPECT_EQ(notes, (std::vector<std::string>{"opened", "impression", "paid 0 USD"}));
    frame(key(Key::Escape));
    EXPECT_FALSE(AdSdk::isShowing());
    // The card is already down in the frame of the key, but "closed" is delivered a frame later.
    // The second Escape then finds no card and must not add another "closed".
    frame();
    frame(key(Key::Escape));
    frame();
    EXPECT_EQ(notes.back(), "closed");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "closed"), 1);
}

TEST_F(AdSdkTest, TheCloseControlClosesAndAClickOnTheCardOpensTheMakersGames) {
    GameButton& game = engine.createObject("game").addComponent<GameButton>();
    AdSdk::setLoadDelay(0);
    loadAndWait();
    listen(*ad);
    ad->show();
    frame();
    const Rect close = AdSdk::closeButtonRect();
    // The control lies in the upper right quarter of the screen, which makes the point (100, 400)
    // used below a press on the card and not on the control.
    EXPECT_GT(close.x, engine.screenWidth() / 2.0f);
    EXPECT_LT(close.y, engine.screenHeight() / 2.0f);

    frame(at({100, 400}, {InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    frame();
    EXPECT_EQ(notes.back(), "clicked");
    EXPECT_EQ(UrlOpener::recorded(), std::vector<std::string>{engine::appIdentity().website});
    EXPECT_TRUE(AdSdk::isShowing());

    // A press that began off the control does not close the card when released on it: it is
    // a click on the card.
    frame(at({100, 400}, {InputEvent::Type::PointerDown}));
    frame(at(close.center(), {InputEvent::Type::PointerUp}));
    EXPECT_TRUE(AdSdk::isShowing());

    frame(at(close.center(), {InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    EXPECT_FALSE(AdSdk::isShowing());
    frame();
    EXPECT_EQ(notes.back(), "closed");
    // Two clicks are expected: the press and release at (100, 400), and the press there that was
    // released on the control. The click that began and ended on the control counts as a close
    // only.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "clicked"), 2);
    EXPECT_EQ(game.clicks, 0) << "the card took every press";
}

TEST_F(AdSdkTest, AShownAdCannotBeShownAgain) {
    AdSdk::setLoadDelay(0);
    loadAndWait();
    listen(*ad);
    ad->show();
    frame(key(Key::Escape));
    // This frame delivers what the first showing still had pending, so that clearing the notes
    // leaves only what the second show() causes.
    frame();
    notes.clear();
    ad->show();
    frame();
    ASSERT_EQ(notes.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // wording of the message free.
    EXPECT_EQ(notes[0].rfind("failed: ", 0), 0u);
    EXPECT_FALSE(AdSdk::isShowing());
}

TEST_F(AdSdkTest, ADestroyedAdNotifiesNothingAndTakesItsCardDown) {
    AdSdk::setLoadDelay(0);
    loadAndWait();
    listen(*ad);
    ad->show();
    // Destroyed before any frame has run, while the notifications of show() are still undelivered:
    // they must be dropped along with the card.
    ad->destroy();
    frame();
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(AdSdk::isShowing());
    EXPECT_FALSE(ad->canShow());
}

TEST_F(AdSdkTest, AResetWaitsForTheWorkersAndDropsTheirLoads) {
    load();
    load();
    AdSdk::reset();
    // Half a second is enough for a default load to complete, as the first test shows, so a count
    // of zero means the two loads were dropped and are not merely late.
    runFor(0.5);
    EXPECT_EQ(completions, 0);
}

}  // namespace
