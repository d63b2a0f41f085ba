/*
 * Checks that settings live in memory until flush() writes them to a database file. Most tests
 * write through one Settings object, let it go out of scope, and open a second one on the same
 * file, so the values read must have come from disk. Each test has its own file.
 */
#include <filesystem>

#include "platform/core/settings.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path file;
    void SetUp() override {
        Log::setQuiet(true);
        // The process id and the test name keep tests that run side by side from sharing a
        // database.
        file = std::filesystem::temp_directory_path() /
               ("zembra-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        std::filesystem::remove(file);
    }
    void TearDown() override {
        // SQLite may leave its write-ahead log and shared memory files beside the database.
        // Removing a file that does not exist is not an error.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(file.string() + suffix);
        }
    }
};

TEST_F(SettingsTest, ValuesSurviveAReopenOnlyAfterAFlush) {
    {
        Settings s;
        ASSERT_TRUE(s.open(file));
        s.setInt("av", 1);
        s.setFloat("ajusteTela", 0.9f);
        s.setString("pix", "<x>ã</x>");
        ASSERT_TRUE(s.flush());
        // Set after the flush and dropped with the object at the end of the block: destruction
        // does not save.
        s.setInt("unflushed", 7);
    }
    Settings s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("av"), 1);
    EXPECT_FLOAT_EQ(s.getFloat("ajusteTela"), 0.9f);
    EXPECT_EQ(s.getString("pix"), "<x>ã</x>");
    EXPECT_FALSE(s.hasKey("unflushed"));
    EXPECT_EQ(s.getInt("unflushed", -1), -1);
}

TEST_F(SettingsTest, DeletionAndOverwriteAreStoredByTheNextFlush) {
    {
        Settings s;
        ASSERT_TRUE(s.open(file));
        s.setInt("a", 1);
        s.setInt("b", 2);
        s.flush();
        s.deleteKey("a");
        // Overwriting may also change the type, here from integer to text.
        s.setString("b", "text now");
        EXPECT_TRUE(s.hasPendingChanges());
        s.flush();
        EXPECT_FALSE(s.hasPendingChanges());
    }
    Settings s;
    ASSERT_TRUE(s.open(file));
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getString("b"), "text now");
}

TEST_F(SettingsTest, KeysWithQuotesAreStoredAsData) {
    const std::string key = "x'); DROP TABLE settings; --";
    {
        Settings s;
        ASSERT_TRUE(s.open(file));
        s.setString(key, "v");
        s.flush();
    }
    Settings s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getString(key), "v");
}

TEST_F(SettingsTest, AnUnopenableFileLeavesWorkingMemorySettings) {
    Settings s;
    EXPECT_FALSE(s.open("/nonexistent-dir/zembra/settings.db"));
    s.setInt("k", 3);
    EXPECT_EQ(s.getInt("k"), 3);
    // With no file behind the settings, a flush has nothing to write and still reports success.
    EXPECT_TRUE(s.flush());
}

}  // namespace
