// Damaged settings databases: each made here from a sound one with a few bytes changed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// SQLite's default page size. The damage below works out byte offsets from it, so it must match
// the files Settings writes.
constexpr int kPageSize = 4096;
// At 900 characters a row, four rows fit on a page, so 40 rows fill about ten pages and spoiling
// one leaves plenty to recover.
constexpr int kFillers = 40;
// Also serves as a marker: damage aimed at the fillers stays off the pages that contain this text.
const std::string kRecord = "<PlayerInfo><Jogador d=\"321.5\" /></PlayerInfo>";

// Gives an empty string if the file cannot be opened.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are written out before
// anyone opens the file again.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The first column of every row a statement gives, run on its own connection to the file.
std::string query(const fs::path& file, const char* sql) {
    // Values are joined without a separator and errors are dropped, so a failed statement gives
    // whatever was gathered before it, often an empty string.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string result;
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            // Any other value would make SQLite abort the statement.
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// A sound file gives the single row "ok"; problems come as other rows, so comparing with "ok" is
// enough.
std::string integrity(const fs::path& file) {
    return query(file, "PRAGMA integrity_check");
}

// Statements run on the file as another program would, beside the game's own connection.
int exec(const fs::path& file, const char* sql) {
    // Opening creates the file if it is not there yet. Several statements may be given at once;
    // they run in order up to the first error, whose code is returned.
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(file.c_str(), &db);
    const int rc = opened == SQLITE_OK ? sqlite3_exec(db, sql, nullptr, nullptr, nullptr) : opened;
    // SQLite normally hands out a connection even when opening fails, so it is closed on both
    // paths.
    sqlite3_close(db);
    return rc;
}

// The pages of a table's leaves (type byte 13) that do not hold `text`.
std::vector<int> leafPagesWithout(const std::string& bytes, const std::string& text) {
    std::vector<int> pages;
    // Pages are counted from 0 here, so page x kPageSize is the byte offset. The first is skipped
    // because it begins with the file header, not with a type byte.
    for (size_t page = 1; (page + 1) * kPageSize <= bytes.size(); ++page) {
        const std::string content = bytes.substr(page * kPageSize, kPageSize);
        // Index leaves carry a different type byte, so the index behind the text key is not
        // picked.
        if (content[0] == 13 && content.find(text) == std::string::npos) {
            pages.push_back(static_cast<int>(page));
        }
    }
    return pages;
}

bool logHasErrorContaining(const std::string& part) {
    for (const LogLine& line : Log::lines()) {
        if (line.level == LogLine::Level::Error && line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Gives each test a directory of its own, named after the process and the test, so runs side by
// side do not touch each other's files.
class DamagedDatabaseTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path file;

    void SetUp() override {
        Log::setQuiet(true);
        // The log is shared by the whole process; lines left by an earlier test could satisfy a
        // check here.
        Log::clear();
        dir = fs::temp_directory_path() /
              ("zembra-damaged-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "zembra.db";
    }
    // Settings objects local to a test body are already destroyed by now, so no connection is open
    // on the files.
    void TearDown() override { fs::remove_all(dir); }

    // A sound database: the record first, then rows enough for several pages.
    void makeSound() {
        Settings s;
        ASSERT_TRUE(s.open(file));
        s.setString("pix", kRecord);
        s.setInt("av", 1);
        s.setFloat("ajusteTela", 0.75f);
        // Flushed before the fillers so that the record is stored ahead of them, in the part that
        // survives when the file is cut in half.
        ASSERT_TRUE(s.flush());
        for (int i = 0; i < kFillers; ++i) {
            s.setString("filler" + std::to_string(i),
                        std::string(900, static_cast<char>('a' + i % 26)));
        }
        // The Settings object closes the database as it goes out of scope. Callers change the
        // bytes of the file directly, so nothing may be left in a write-ahead log.
        ASSERT_TRUE(s.flush());
    }

    std::vector<fs::path> damagedCopies() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // Matches names that begin with the prefix. A write-ahead log kept beside a copy is
            // left out, so one database set aside counts once.
            if (name.rfind("zembra.db.damaged-", 0) == 0 &&
                name.find("-wal") == std::string::npos) {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }
};

TEST_F(DamagedDatabaseTest, ADamagedFileIsKeptAndEveryReadableRowGoesOn) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool recordKept;
        // Damage to the header touches no rows, so all fillers must come back. Losing one page
        // costs about four rows, and kFillers - 8 allows for two pages.
        int fillersAtLeast;
    };
    const std::vector<Case> cases = {
        {"one byte of the header's magic", [](std::string& b) { b[3] = 'X'; }, true, kFillers},
        {"page size field", [](std::string& b) { b[16] = 0x7f; }, true, kFillers},
        {"payload fractions", [](std::string& b) { b[21] = 0; }, true, kFillers},
        {"schema format number", [](std::string& b) { b[47] = 9; }, true, kFillers},
        {"a table page overwritten",
         [](std::string& b) {
             const std::vector<int> pages = leafPagesWithout(b, kRecord);
             ASSERT_GE(pages.size(), 3u);
             const int page = pages[pages.size() / 2];
             std::fill(b.begin() + page * kPageSize, b.begin() + (page + 1) * kPageSize, '\xee');
         },
         true, kFillers - 8},
        {"a table page's cell pointers",
         [](std::string& b) {
             const std::vector<int> pages = leafPagesWithout(b, kRecord);
             ASSERT_FALSE(pages.empty());
             // After the 8-byte header of a leaf page come its two-byte cell pointers. 0xffff
             // sends the first one far past the end of a 4096-byte page.
             b[pages.front() * kPageSize + 8] = '\xff';
             b[pages.front() * kPageSize + 9] = '\xff';
         },
         true, kFillers - 8},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, true, 1},
        {"not a database at all", [](std::string& b) { b = "these are not the pages you want"; },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case clears away the files and copies of the
        // one before.
        fs::remove_all(dir);
        fs::create_directories(dir);
        makeSound();
        std::string bytes = readFile(file);
        ASSERT_FALSE(fs::exists(file.string() + "-wal")) << "closed cleanly";
        c.damage(bytes);
        writeFile(file, bytes);
        // From here an error in the log can come only from opening the damaged file.
        Log::clear();

        Settings s;
        ASSERT_TRUE(s.open(file)) << "the game goes on with a sound database";
        EXPECT_TRUE(logHasErrorContaining("is damaged"));
        const std::vector<fs::path> copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        // The copy must hold the bytes as they were found, so recovery may not alter them before
        // setting them aside.
        EXPECT_EQ(readFile(copies[0]), bytes) << "kept byte for byte";
        EXPECT_TRUE(
            Log::contains("settings: the damaged database is kept as " + copies[0].string()));

        if (c.recordKept) {
            EXPECT_EQ(s.getString("pix"), kRecord);
            EXPECT_EQ(s.getInt("av"), 1);
            EXPECT_FLOAT_EQ(s.getFloat("ajusteTela"), 0.75f);
        }
        int fillers = 0;
        for (int i = 0; i < kFillers; ++i) {
            fillers += s.hasKey("filler" + std::to_string(i)) ? 1 : 0;
        }
        EXPECT_GE(fillers, c.fillersAtLeast);

        // The new file is sound, takes writes, and is not found damaged again.
        s.setInt("after", 2);
        EXPECT_TRUE(s.flush());
        // Closed first, so that the integrity check on its own connection sees the finished file.
        s.close();
        EXPECT_EQ(integrity(file), "ok");
        Log::clear();
        Settings again;
        ASSERT_TRUE(again.open(file));
        EXPECT_EQ(again.getInt("after"), 2);
        EXPECT_FALSE(logHasErrorContaining("is damaged"));
        EXPECT_EQ(damagedCopies().size(), 1u);
    }
}

// A settings table whose columns are not the ones read (one byte of its schema changed, found by
// the settings fuzz target after a rebuild copied that schema): the game played on without saving.
TEST_F(DamagedDatabaseTest, ASettingsTableOfAnotherShapeIsSetAsideAndANewOneTakesWrites) {
    // The last column is valuf, so the table exists under the right name but lacks the column for
    // values. SetUp leaves the directory empty, and this call creates the file.
    ASSERT_EQ(exec(file,
                   "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, valuf);"
                   "INSERT INTO settings VALUES ('pix', 2, 'the old record');"),
              SQLITE_OK);
    Settings s;
    ASSERT_TRUE(s.open(file));
    EXPECT_TRUE(logHasErrorContaining("has another shape"));
    s.setInt("after", 3);
    ASSERT_TRUE(s.flush());
    s.close();

    // Reading through a second Settings shows that the value reached the file and was not just
    // held in memory.
    Settings again;
    ASSERT_TRUE(again.open(file));
    EXPECT_EQ(again.getInt("after"), 3);
    again.close();
    EXPECT_EQ(query(file,
                    "SELECT count(*) FROM sqlite_master WHERE name LIKE "
                    "'settings-misshapen-%'"),
              "1")
        << "the old table is kept, rows and all";
}

TEST_F(DamagedDatabaseTest, RowsThatCannotBeReadArePassedOverAndTheRestLoads) {
    makeSound();
    // SQLite allows NULL in a text primary key, so the first row is accepted. 99999999999 does not
    // fit a 32-bit int, and 1e300 is finite as a double but overflows a float. No known kind is 7,
    // so pix has to be read by what its value holds.
    ASSERT_EQ(exec(file,
                   "INSERT INTO settings VALUES (NULL, 2, 'lost key');"
                   "INSERT INTO settings VALUES ('huge', 0, 99999999999);"
                   "INSERT INTO settings VALUES ('nan', 1, 1e300);"
                   "UPDATE settings SET kind = 7 WHERE key = 'pix';"
                   "INSERT INTO settings VALUES ('null', 2, NULL);"),
              SQLITE_OK);
    Settings s;
    ASSERT_TRUE(s.open(file));
    EXPECT_TRUE(logHasErrorContaining("a stored row without a key is passed over"));
    EXPECT_TRUE(logHasErrorContaining("the value of huge is out of range"));
    EXPECT_TRUE(logHasErrorContaining("the value of nan is not a finite float"));
    EXPECT_FALSE(s.hasKey("huge"));
    EXPECT_FALSE(s.hasKey("nan"));
    EXPECT_TRUE(logHasErrorContaining("pix is marked unknown but holds text"));
    EXPECT_EQ(s.getString("pix"), kRecord) << "a damaged kind still reads its value";
    // A stored NULL keeps its key: the entry is found but holds no value, unlike huge and nan,
    // which are not loaded at all.
    ASSERT_NE(s.find("null"), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*s.find("null")));
    EXPECT_EQ(s.getInt("av"), 1);
    EXPECT_TRUE(damagedCopies().empty()) << "sound pages are not file damage";
}

}  // namespace
