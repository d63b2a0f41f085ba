/*
 * Checks where saved data, the log and the assets are looked for. The answers depend on
 * environment variables and on one process-wide data folder option, so the fixture starts from
 * unset variables and an empty log, and clears the option afterwards. Data and log folders are
 * created by the calls that ask for them, while the asset search returns either a folder or a
 * message.
 */
#include "platform/core/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;
using engine::Paths;

class PathsTest : public ::testing::Test {
protected:
    // One folder per process: ctest runs these tests side by side.
    fs::path root = fs::temp_directory_path() / ("zembra-paths-test-" + std::to_string(::getpid()));
    ScopedEnvironment environment;

    void SetUp() override {
        // A run that ended early may have left a folder under the same process id.
        fs::remove_all(root);
        // The values of the user who runs the tests must not decide the results.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            environment.unset(name);
        }
        engine::Log::clear();
    }
    void TearDown() override {
        // The option is static and outlives the fixture. An empty path means that no folder was
        // chosen.
        Paths::setDataDir({});
        fs::remove_all(root);
    }
};

// The base-directory rules: an absolute XDG variable names the folder, a relative one is
// ignored, HOME gives the defaults; --data-dir keeps the log beside the data.
TEST_F(PathsTest, DataAndLogFollowTheXdgBaseDirectories) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        // Empty when the case gives no option. A chosen folder is used as it is, without the
        // "zembra" folder that is added below the XDG ones.
        fs::path dataDirOption;
        fs::path data;
        fs::path log;
    };
    const fs::path home = root / "home";
    const std::vector<Case> cases = {
        {"HOME only",
         {{"HOME", home}},
         {},
         home / ".local/share/zembra",
         home / ".local/state/zembra"},
        {"both XDG variables",
         {{"HOME", home}, {"XDG_DATA_HOME", root / "data"}, {"XDG_STATE_HOME", root / "state"}},
         {},
         root / "data/zembra",
         root / "state/zembra"},
        {"relative XDG variables",
         {{"HOME", home}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "./state"}},
         {},
         home / ".local/share/zembra",
         home / ".local/state/zembra"},
        {"empty XDG variables",
         {{"HOME", home}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}},
         {},
         home / ".local/share/zembra",
         home / ".local/state/zembra"},
        {"--data-dir",
         {{"HOME", home}, {"XDG_STATE_HOME", root / "state"}},
         root / "chosen",
         root / "chosen",
         root / "chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] : c.environment) {
            environment.set(name, value);
        }
        Paths::setDataDir(c.dataDirOption);
        EXPECT_EQ(Paths::dataDir(), c.data);
        EXPECT_EQ(Paths::logDir(), c.log);
        EXPECT_TRUE(fs::is_directory(c.data)) << "made on first use";
        EXPECT_TRUE(fs::is_directory(c.log));
        // A variable left set would leak into the next case: the last one, for example, does not
        // set XDG_DATA_HOME itself.
        for (const auto& [name, value] : c.environment) {
            environment.unset(name);
        }
        // Several cases expect the same folders under home, so without this the check that they
        // are made on first use would find those of an earlier case.
        fs::remove_all(root);
    }
    EXPECT_TRUE(engine::Log::lines().empty()) << "nothing to tell while HOME is set";
}

TEST_F(PathsTest, WithoutHomeOrXdgTheGameSaysWhereTheDataGoes) {
    const fs::path data = Paths::dataDir();
    const fs::path log = Paths::logDir();
    EXPECT_EQ(data.filename(), "zembra");
    EXPECT_TRUE(engine::Log::contains("neither HOME nor XDG_DATA_HOME is set: saved data goes to " +
                                      data.string()));
    EXPECT_TRUE(engine::Log::contains("neither HOME nor XDG_STATE_HOME is set: the log goes to " +
                                      log.string()));
    // Asking again must add no line. The two expected lines are one for the data and one for the
    // log.
    Paths::dataDir();
    EXPECT_EQ(engine::Log::lines().size(), 2u) << "told once";
}

TEST_F(PathsTest, AssetsComeFromTheOverrideOrAMessageNamesTheFolder) {
    environment.set("ZEMBRA_ASSETS", root.string());
    // The override is accepted only for a folder that exists, so it is made before the search.
    fs::create_directories(root);
    const auto found = Paths::findAssets();
    ASSERT_TRUE(std::holds_alternative<fs::path>(found));
    EXPECT_EQ(std::get<fs::path>(found), root);

    environment.set("ZEMBRA_ASSETS", (root / "missing").string());
    const auto missing = Paths::findAssets();
    ASSERT_TRUE(std::holds_alternative<std::string>(missing))
        << "an asked-for folder has no fallback";
    EXPECT_NE(std::get<std::string>(missing).find((root / "missing").string()), std::string::npos);
    // assets() returns a plain path and reports the failed search as an empty one; the message
    // comes from findAssets() alone.
    EXPECT_EQ(Paths::assets(), fs::path());

    environment.unset("ZEMBRA_ASSETS");
    const auto fallback = Paths::findAssets();
    ASSERT_TRUE(std::holds_alternative<fs::path>(fallback))
        << "a test inside the build tree plays from the assets the build staged";
    EXPECT_TRUE(fs::exists(std::get<fs::path>(fallback) / "gui"));
}

}  // namespace
