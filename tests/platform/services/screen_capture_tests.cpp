/*
 * Checks the path from a requested file name to the renderer callback: the name is resolved under
 * the data folder, the size factor is corrected, and the callback's result is passed back to the
 * caller. The callbacks stand in for a renderer and only record or count, so no image is written.
 * The arithmetic that picks the factor is tested separately, without any callback.
 */
#include "platform/core/paths.h"
#include "platform/services/screen_capture.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// The first test needs to start with no callback installed, while the others install ones that
// refer to their own local variables and must not be called after the test ends.
class ScreenCaptureTest : public ::testing::Test, private testing_support::CleanProcess {};

TEST_F(ScreenCaptureTest, WithoutARendererNothingIsWrittenAndTheLogSaysWhy) {
    EXPECT_FALSE(ScreenCapture::capture("Screenshot12.5.png", 3));
    EXPECT_TRUE(
        Log::contains("screenshot: no renderer in headless mode, Screenshot12.5.png not written"));
}

TEST_F(ScreenCaptureTest, TheRendererWritesUnderTheDataFolderAtTheSuperSize) {
    Paths::setDataDir(std::filesystem::temp_directory_path() / "zembra-capture-test");
    std::vector<std::pair<std::filesystem::path, int>> calls;
    ScreenCapture::setBackend([&](const std::filesystem::path& file, int superSize) {
        calls.emplace_back(file, superSize);
        return true;
    });
    EXPECT_TRUE(ScreenCapture::capture("Screenshot1.png", 3));
    EXPECT_TRUE(ScreenCapture::capture("Screenshot2.png", 0));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, Paths::dataDir() / "Screenshot1.png");
    EXPECT_EQ(calls[0].second, 3);
    EXPECT_EQ(calls[1].second, 1) << "a super-size below 1 is the screen's own size";
}

TEST_F(ScreenCaptureTest, NamesThatLeaveTheDataFolderAreRefused) {
    int calls = 0;
    // The callback would report success, so a false from capture() can only come from the check of
    // the name, and the count shows the renderer was not reached.
    ScreenCapture::setBackend([&](const std::filesystem::path&, int) { return ++calls > 0; });
    // An empty name, an absolute path, a parent path, and one that looks harmless at its start: in
    // "a/../../x.png" the first ".." cancels "a" and the second leaves the folder.
    for (const char* name : {"", "/tmp/x.png", "../x.png", "a/../../x.png"}) {
        EXPECT_FALSE(ScreenCapture::capture(name, 3)) << name;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(ScreenCaptureTest, AFailingRendererIsReported) {
    ScreenCapture::setBackend([](const std::filesystem::path&, int) { return false; });
    EXPECT_FALSE(ScreenCapture::capture("s.png", 3));
    EXPECT_EQ(Log::lines().back().level, LogLine::Level::Error);
}

TEST(ScreenCaptureSizeTest, LargeScreensGetASmallerFactorWithinTheDriverAndEightK) {
    struct Case {
        int asked, width, height, maxRenderbuffer, expected;
    };
    // At factor 3, 2560x1440 gives exactly 7680x4320 and is kept, while 3840x2160 would give
    // 11520x6480 and drops to 2. For 6000x10 the driver limit decides: 18000 exceeds 16384, but
    // 12000 fits, so the 8K limit is not one on width alone. The result does not go below 1, even
    // for a width of 20000 that is too large already.
    for (const Case& c :
         {Case{3, 1280, 720, 16384, 3}, Case{3, 2560, 1440, 16384, 3},
          Case{3, 3840, 2160, 16384, 2}, Case{3, 7680, 4320, 16384, 1}, Case{3, 6000, 10, 16384, 2},
          Case{3, 1280, 720, 2048, 1}, Case{3, 20000, 10, 16384, 1}, Case{0, 800, 600, 16384, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.asked) + "x");
        EXPECT_EQ(
            engine::ScreenCapture::fittingSuperSize(c.asked, c.width, c.height, c.maxRenderbuffer),
            c.expected);
    }
}

}  // namespace
