/*
 * Exercises the local social service in two layers. The first posts scores and achievements, with
 * a clock set by the test, and reads back what was stored; the second opens the views over a game
 * and feeds them keys, text and pointer events frame by frame. Completions and input take effect
 * at a frame, so the tests call frame() between cause and check. The name field tests bypass the
 * service and open a view with content of their own, including the function called on a rename.
 */
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/core/input.h"
#include "platform/core/settings.h"
#include "platform/gui/gui.h"
#include "platform/services/overlay_look.h"
#include "platform/services/social_service.h"
#include "platform/services/social_view.h"
#include "support/engine_test.h"

using namespace engine;
using namespace std::chrono;

namespace {

// A fixed date n days after the clock's epoch, so that stored dates can be compared exactly,
// without reference to the real time.
system_clock::time_point day(int n) {
    return system_clock::time_point(hours(24 * n));
}

class SocialTest : public EngineTest {
protected:
    // Settings made through this reference are visible through social() as well, which lets a test
    // configure the service here and check it as the game would see it.
    LocalSocial& local = localSocial();
    std::vector<bool> results;

    // Makes a completion handler that appends its outcome, so results shows both how many
    // completions ran and in which order. The handler refers to the fixture.
    std::function<void(bool)> record() {
        return [this](bool ok) { results.push_back(ok); };
    }
};

TEST_F(SocialTest, SignedInUnlessTheSettingOrTheCommandLineSignsOut) {
    EXPECT_TRUE(social().isSignedIn());
    settings().setInt("social_signed_out", 1);
    EXPECT_FALSE(social().isSignedIn());
    // Undone before the override is tried, so that the last check depends on the override alone.
    // Either one is enough to sign the player out.
    settings().setInt("social_signed_out", 0);
    EXPECT_TRUE(social().isSignedIn());
    local.setSignedOutOverride(true);
    EXPECT_FALSE(social().isSignedIn());
}

TEST_F(SocialTest, CompletionRunsOnTheMainThreadAtTheNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    local.reportScore(1234, "board", [&](bool ok) {
        ranOn = std::this_thread::get_id();
        results.push_back(ok);
    });
    EXPECT_TRUE(results.empty()) << "the handler must not run inside the report";
    frame();
    ASSERT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(ranOn, mainThread);
    frame();
    EXPECT_EQ(results.size(), 1u) << "once only";
}

TEST_F(SocialTest, SignedOutReportsFailAndStoreNothing) {
    local.setSignedOutOverride(true);
    local.reportScore(50, "board", record());
    local.reportAchievement("medal", 100, record());
    frame();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // Signed in again before reading, so the empty lists show that nothing was stored, not that a
    // signed-out player is shown nothing.
    local.setSignedOutOverride(false);
    EXPECT_TRUE(local.bestRuns("board").empty());
    EXPECT_TRUE(local.achievements().empty());
}

TEST_F(SocialTest, BestRunsAreTheTopTenOfTheirLeaderboardHighestFirst) {
    for (int i = 0; i < 12; ++i) {
        local.setClock([i] { return day(i); });
        // Because 7 and 12 share no factor, this yields each score from 100 to 111 once, in mixed
        // order. The ten best are then 102 to 111, and the two lowest must be missing. The handler
        // may be null.
        local.reportScore(100 + (i * 7) % 12, "board", nullptr);
    }
    local.reportScore(5000, "other board", nullptr);
    const std::vector<ScoreEntry> runs = local.bestRuns("board");
    ASSERT_EQ(runs.size(), 10u);
    for (size_t i = 1; i < runs.size(); ++i) {
        EXPECT_GE(runs[i - 1].score, runs[i].score);
    }
    EXPECT_EQ(runs.front().score, 111);
    EXPECT_EQ(runs.back().score, 102);
    EXPECT_EQ(runs.front().date, day(5));  // 100 + 35 % 12
    EXPECT_EQ(local.bestRuns("").front().score, 5000) << "no id: every leaderboard";
}

TEST_F(SocialTest, ALeaderboardKeepsItsBestRunsAndRecentScoresNotEveryPost) {
    // 2,000 runs: the best ten early on, then ever lower scores.
    for (int i = 0; i < 2000; ++i) {
        local.setClock([i] { return day(i); });
        // After the first ten runs every score is lower than the one before, so a rule that kept
        // only the best would lose the newest posts, and one that kept only the newest would lose
        // the best.
        local.reportScore(i < 10 ? 90000 + i : 5000 - i, "board", nullptr);
    }
    local.reportScore(7, "other board", nullptr);

    // The limit is far above what was posted, so this returns everything still stored: the 10 best
    // and the 50 latest, which do not overlap here.
    const std::vector<ScoreEntry> kept = local.bestRuns("board", 100000);
    EXPECT_EQ(kept.size(), size_t{LocalSocial::kBestRunsShown + LocalSocial::kRecentScoresKept});
    const std::vector<ScoreEntry> best = local.bestRuns("board");
    ASSERT_EQ(best.size(), 10u);
    EXPECT_EQ(best.front().score, 90009);
    EXPECT_EQ(best.back().score, 90000);
    EXPECT_EQ(kept.back().score, 5000 - 1999) << "the latest post is kept";
    // Index 10 is the first entry after the ten best. It comes from post 1950 with a score of
    // 3050, and the last of the 50 is post 1999 with 3001.
    EXPECT_EQ(kept.at(10).score, 5000 - 1950) << "and the 49 before it";
    EXPECT_EQ(local.bestRuns("other board").size(), 1u) << "other leaderboards keep theirs";
}

TEST_F(SocialTest, ProgressOfAHundredUnlocksAndTheFirstUnlockKeepsItsDate) {
    // The list follows the order of the catalogue and includes "a", which is not reported at all,
    // so the indexes below can be fixed.
    local.setAchievementCatalogue({{"a", "Alpha", ""}, {"b", "Beta", ""}, {"c", "Gamma", ""}});
    local.setClock([] { return day(1); });
    local.reportAchievement("b", 100, nullptr);
    local.reportAchievement("c", 40, nullptr);
    local.setClock([] { return day(2); });
    local.reportAchievement("b", 100, nullptr);
    local.reportAchievement("c", 10, nullptr);

    const std::vector<AchievementState> list = local.achievements();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].info.name, "Alpha");
    EXPECT_FALSE(list[0].unlocked);
    // The second report of "b" came on day 2 and must not move the date of the unlock.
    EXPECT_EQ(list[1].unlocked, day(1));
    EXPECT_FALSE(list[2].unlocked);
    EXPECT_DOUBLE_EQ(list[2].progress, 40) << "progress never goes back";
}

TEST_F(SocialTest, AnUnlockTheCatalogueDoesNotNameIsStillListed) {
    local.setAchievementCatalogue({{"a", "Alpha", ""}});
    local.reportAchievement("stray", 100, nullptr);
    const std::vector<AchievementState> list = local.achievements();
    ASSERT_EQ(list.size(), 2u);
    // It follows the catalogue's entries and carries its id, as there is no catalogue text for it.
    EXPECT_EQ(list[1].info.id, "stray");
    EXPECT_TRUE(list[1].unlocked);
}

TEST_F(SocialTest, ScoresAndUnlocksSurviveAReopenOfTheDatabase) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zembra-social-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    ASSERT_TRUE(settings().open(file));
    local.setClock([] { return day(3); });
    local.reportScore(1234, "board", nullptr);
    local.reportAchievement("medal", 100, nullptr);
    settings().close();

    // Opened a second time from the same file: whatever the service reports now, dates included,
    // has to come from the disk.
    ASSERT_TRUE(settings().open(file));
    const std::vector<ScoreEntry> runs = local.bestRuns("board");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].score, 1234);
    EXPECT_EQ(runs[0].date, day(3));
    const std::vector<AchievementState> list = local.achievements();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].unlocked, day(3));

    // The settings let go of the file before it is deleted. The suffixes are those of the extra
    // files SQLite keeps next to a database in write-ahead mode.
    settings().openInMemory();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
    }
}

TEST_F(SocialTest, TextsAreStoredAsTheyAreWhateverTheyHold) {
    // The id contains a quote and a complete SQL statement. If it were pasted into a query as
    // text, the table would be gone or the insert would fail; the later report to "board" shows
    // that the table is intact.
    const std::string id = "x'); DROP TABLE social_scores; --";
    local.reportScore(7, id, nullptr);
    local.reportScore(8, "board", nullptr);
    ASSERT_EQ(local.bestRuns(id).size(), 1u);
    EXPECT_EQ(local.bestRuns(id)[0].score, 7);
    EXPECT_EQ(local.bestRuns("board").size(), 1u);
}

// --- The views

// A button of the game under the view, earlier in the scene.
struct GameButton : Component {
    int clicks = 0;
    void onGui() override {
        // Covers the middle of the screen, where pointer() clicks, so a click the view lets
        // through is counted.
        if (Gui::button({0, 0, 1280, 720}, "", "")) {
            ++clicks;
        }
    }
};

class SocialViewTest : public SocialTest {
protected:
    Gui gui;
    SocialViewTest() { engine.setGui(&gui); }

    // Events of one frame, all at (640, 360). With a press and a release in the list it is a whole
    // click.
    static FrameInput pointer(std::initializer_list<InputEvent::Type> types) {
        FrameInput in;
        for (const InputEvent::Type t : types) {
            in.events.push_back({t, {640, 360}, Key::Unknown});
        }
        return in;
    }
    // Looks the view up by name at each call. The object goes away when the view closes, so the
    // reference is meant for immediate use and not to be kept across frames.
    const SocialViewOverlay& view() const {
        const Object* o = engine.find("SocialView");
        EXPECT_NE(o, nullptr);
        return *o->getComponent<SocialViewOverlay>();
    }
};

TEST_F(SocialViewTest, AViewOpensOverTheGameAndTheBackKeyClosesItAtTheEndOfTheFrame) {
    local.showLeaderboard();
    EXPECT_EQ(social().openView(), SocialView::Leaderboard);
    local.showAchievements();
    EXPECT_EQ(social().openView(), SocialView::Leaderboard) << "one view at a time";
    frame();
    EXPECT_TRUE(social().isViewOpen());
    EXPECT_FALSE(gui.drawList().commands().empty());
    frame(key(Key::Escape));
    EXPECT_FALSE(social().isViewOpen());
    // The object is gone as soon as the frame with the key has ended, so nothing of the view is
    // left to take input in the next one.
    EXPECT_EQ(engine.find("SocialView"), nullptr);
}

TEST_F(SocialViewTest, AClickClosesTheViewAndTheGameUnderneathIsNotClicked) {
    GameButton& game = engine.createObject("game").addComponent<GameButton>();
    frame(pointer({InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    ASSERT_EQ(game.clicks, 1) << "the game's button works without a view";

    local.showAchievements();
    frame();
    frame(pointer({InputEvent::Type::PointerDown}));
    EXPECT_TRUE(social().isViewOpen()) << "a press alone does not close";
    frame(pointer({InputEvent::Type::PointerUp}));
    EXPECT_FALSE(social().isViewOpen());
    // The release that closed the view belongs to the view as well: the button below must not take
    // it as the end of a click of its own.
    EXPECT_EQ(game.clicks, 1);
    frame(pointer({InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    EXPECT_EQ(game.clicks, 2) << "the game has its clicks back";
}

TEST_F(SocialViewTest, TheViewSurvivesASceneLoad) {
    // The scene is empty, so a view found afterwards was carried over and not created by the
    // scene.
    Engine::registerScene("social-test-scene", [](Engine&) {});
    local.showAchievements();
    engine.loadScene("social-test-scene");
    frames(2);
    EXPECT_EQ(social().openView(), SocialView::Achievements);
}

TEST_F(SocialViewTest, TheLeaderboardViewListsTheBestRunsWithTheGamesFormatAndDates) {
    // Scores are integers and the division drops the remainder, so 1234 is shown as "123 m" and 50
    // as "5 m". The score of 99999 belongs to another leaderboard and must not appear.
    local.setShownLeaderboard(
        {"board", "Best distance", [](int64_t s) { return std::to_string(s / 10) + " m"; }});
    local.setClock([] { return day(1); });
    local.reportScore(50, "board", nullptr);
    local.reportScore(1234, "board", nullptr);
    local.reportScore(99999, "other", nullptr);
    local.showLeaderboard();
    EXPECT_EQ(view().title(), "Leaderboard");
    EXPECT_EQ(view().subtitle(), "Best distance");
    ASSERT_EQ(view().rows().size(), 2u);
    EXPECT_EQ(view().rows()[0].title, "1.  123 m");
    EXPECT_EQ(view().rows()[1].title, "2.  5 m");
    EXPECT_EQ(view().rows()[0].right, OverlayLook::date(day(1)));
}

TEST_F(SocialViewTest, TheAchievementsViewShowsEveryAchievementLockedOrUnlocked) {
    local.setAchievementCatalogue({{"a", "Alpha", "Walk 1 m"}, {"b", "Beta", "Walk 2 m"}});
    local.setClock([] { return day(2); });
    local.reportAchievement("b", 100, nullptr);
    local.showAchievements();
    EXPECT_EQ(view().subtitle(), "1 of 2 unlocked");
    ASSERT_EQ(view().rows().size(), 2u);
    EXPECT_EQ(view().rows()[0].title, "Alpha");
    EXPECT_EQ(view().rows()[0].detail, "Walk 1 m");
    EXPECT_EQ(view().rows()[0].right, "Locked");
    // A locked achievement is drawn dim and has no date, while an unlocked one is drawn normally
    // with the date of its unlock under the state.
    EXPECT_TRUE(view().rows()[0].dim);
    EXPECT_EQ(view().rows()[0].rightDetail, "");
    EXPECT_EQ(view().rows()[1].right, "Unlocked");
    EXPECT_EQ(view().rows()[1].rightDetail, OverlayLook::date(day(2)));
    EXPECT_FALSE(view().rows()[1].dim);
}

}  // namespace

// Starts each test with a leaderboard already open for a player called Ana. Names handed to the
// rename function are collected in order.
class NameFieldTest : public SocialViewTest {
protected:
    std::vector<std::string> renamed;

    NameFieldTest() {
        SocialViewContent content{"Leaderboard", "Your rank: 3", "No runs yet", {}};
        content.playerName = "Ana";
        content.rename = [this](const std::string& name) { renamed.push_back(name); };
        // Opened directly, without the local service, so that the content can include a name and a
        // rename function. The frame after it lets the view run once before a test sends input.
        openSocialView(SocialView::Leaderboard, content);
        frame();
    }
    // Text arrives as its own kind of event and may carry several characters at once, separate
    // from keys such as Return and Backspace.
    static FrameInput typed(std::string text) {
        FrameInput in;
        in.events.push_back({InputEvent::Type::Text, {0, 0}, Key::Unknown, std::move(text)});
        return in;
    }
};

TEST_F(NameFieldTest, ReturnOpensTheFieldAndTypedTextRenamesOnReturn) {
    EXPECT_EQ(view().playerName(), "Ana");
    frame(key(Key::Return));
    // The draft is an optional text: no value means that the field is closed, while an empty
    // string is an open field with nothing in it. It starts from the current name, so "Ana" loses
    // its last letter to the Backspace and becomes "Anïs Zé" with the typed text.
    ASSERT_EQ(view().draft(), "Ana");
    frame(key(Key::Backspace));
    frame(typed("ïs Zé"));
    EXPECT_EQ(view().draft(), "Anïs Zé");
    frame(key(Key::Return));
    EXPECT_EQ(renamed, std::vector<std::string>{"Anïs Zé"});
    EXPECT_EQ(view().playerName(), "Anïs Zé");
    EXPECT_FALSE(view().draft());
    EXPECT_TRUE(social().isViewOpen()) << "the Return that takes the name does not close";
}

TEST_F(NameFieldTest, BackspaceDropsWholeCharactersAndTheNameStopsAtItsLength) {
    frame(key(Key::Return));
    // Two characters of two and three bytes: each Backspace takes one away whole.
    frame(typed("é名"));
    frame(key(Key::Backspace));
    EXPECT_EQ(view().draft(), "Anaé");
    // From "Anaé" four Backspaces lead to an empty field, and the fifth has nothing left to
    // remove.
    frame(key(Key::Backspace));
    frame(key(Key::Backspace));
    frame(key(Key::Backspace));
    frame(key(Key::Backspace));
    frame(key(Key::Backspace));
    EXPECT_EQ(view().draft(), "") << "Backspace on nothing is nothing";
    // Control characters and broken bytes are not typed; past the length nothing is.
    frame(typed("a\tb\xff" + std::string(30, 'x')));
    // The tab and the invalid byte are skipped without stopping the rest of the text, and the x's
    // fill what remains of the length after "ab".
    EXPECT_EQ(view().draft(), "ab" + std::string(SocialViewOverlay::kNameLength - 2, 'x'));
    frame(typed("名"));
    // The size counts bytes, so this also shows that no part of the three-byte character was
    // squeezed in.
    EXPECT_EQ(view().draft()->size(), SocialViewOverlay::kNameLength);
}

TEST_F(NameFieldTest, EscapeDropsTheTypingAndOnlyTheNextOneClosesTheView) {
    frame(key(Key::Return));
    frame(typed("bel"));
    frame(key(Key::Escape));
    EXPECT_FALSE(view().draft());
    EXPECT_EQ(view().playerName(), "Ana");
    EXPECT_TRUE(social().isViewOpen());
    // An empty name, or the same one, is no rename either.
    for (const std::string& name : {std::string(""), std::string("   "), std::string("Ana")}) {
        SCOPED_TRACE("'" + name + "'");
        frame(key(Key::Return));
        // The field opens with "Ana" in it each time, so three Backspaces empty it before the
        // case's own text is typed.
        frame(key(Key::Backspace));
        frame(key(Key::Backspace));
        frame(key(Key::Backspace));
        frame(typed(name));
        frame(key(Key::Return));
        EXPECT_EQ(view().playerName(), "Ana");
    }
    EXPECT_TRUE(renamed.empty());
    // No field is open now, so this Escape reaches the view itself and closes it.
    frame(key(Key::Escape));
    EXPECT_FALSE(social().isViewOpen());
}

TEST_F(NameFieldTest, AClickOnTheNameOpensTheFieldAndAClickInItKeepsTheViewOpen) {
    // The test relies on the name being laid out at the middle of the screen, where pointer()
    // clicks. Elsewhere on the view a click closes it, so a change of layout that moves the name
    // would break this test.
    frame(pointer({InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    EXPECT_EQ(view().draft(), "Ana");
    frame(pointer({InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}));
    EXPECT_TRUE(social().isViewOpen());
    EXPECT_EQ(view().draft(), "Ana");
}

TEST_F(NameFieldTest, TheServicesNewContentShowsInTheOpenViewAndATypedNameStays) {
    frame(key(Key::Return));
    frame(typed("bel"));
    SocialViewContent later{
        "Leaderboard", "Your rank: 1", "No runs yet", {{"1.  Ana", "you", "63.2 m", ""}}};
    later.playerName = "Ana";
    later.nameNote = "Bob is taken";
    // The prefix tells which of the two functions ran. After the update it has to be the new one,
    // even though the typing began under the old content.
    later.rename = [this](const std::string& name) { renamed.push_back("later " + name); };
    updateSocialView(SocialView::Achievements, later);
    EXPECT_EQ(view().subtitle(), "Your rank: 3") << "another view's content is not shown";
    // The update replaces the subtitle, rows, note and rename function while the field stays open
    // with its text, so a reply that arrives late does not cost the player what was typed.
    updateSocialView(SocialView::Leaderboard, later);
    EXPECT_EQ(view().subtitle(), "Your rank: 1");
    ASSERT_EQ(view().rows().size(), 1u);
    EXPECT_EQ(view().nameNote(), "Bob is taken");
    EXPECT_EQ(view().draft(), "Anabel");
    frame(key(Key::Return));
    EXPECT_EQ(renamed, std::vector<std::string>{"later Anabel"});
    EXPECT_EQ(view().nameNote(), "") << "a new name is not what was refused";
}

// Uses the plain view fixture because the name field fixture already opens a view in its
// constructor, and a second one would not open over it.
TEST_F(SocialViewTest, AViewWithoutAChosenNameOpensAnEmptyFieldForTheFirstOne) {
    std::vector<std::string> renamed;
    SocialViewContent content{"Leaderboard", "", "No runs yet", {}};
    content.playerName = "";
    content.rename = [&](const std::string& name) { renamed.push_back(name); };
    openSocialView(SocialView::Leaderboard, content);
    frame();
    frame(key(Key::Return));
    // An empty value, not a missing one: the field is open and waits for the first name, which is
    // then reported like any other rename.
    EXPECT_EQ(view().draft(), "");
    FrameInput in;
    in.events.push_back({InputEvent::Type::Text, {0, 0}, Key::Unknown, "Rita"});
    frame(in);
    frame(key(Key::Return));
    EXPECT_EQ(renamed, std::vector<std::string>{"Rita"});
}
