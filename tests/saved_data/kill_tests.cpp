// The real game killed at random moments while it saves: the database stays sound and the
// record is one that a save wrote whole, never a mixture and never lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 10;

// Twenty visits of the options screen, each choosing the next language, so each saves anew.
std::string SavingScript() {
    std::string script = "seed 1\n";
    for (int k = 0; k < 20; ++k) {
        // Visit k starts at second 4 + k, so the last one leaves the screen at 23.8, before the
        // quit at 25.
        const std::string t = std::to_string(4 + k);
        script += "at " + t + ".2 click btOpcoes\n";
        script += "at " + t + ".5 click btIdiomaSeguinteOpcoes\n";
        script += "at " + t + ".8 click btVoltar\n";
    }
    return script + "at 25 quit\n";
}

// Runs the game as a child process and returns its id; the caller must pass that id to Wait, or
// the ended child stays as a zombie.
pid_t Start(const fs::path& script, const fs::path& data) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execl(ZEMBRA_BINARY, ZEMBRA_BINARY, "--headless", "--script", script.c_str(), "--data-dir",
              data.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process, and 127 makes a check for status 0 fail.
        _exit(127);
    }
    return pid;
}

// Returns the raw wait status, which is 0 only for a normal exit with code 0.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct Estado {
    std::string integridade;
    std::string registro;
};

Estado Ler(const fs::path& banco) {
    Estado e;
    sqlite3* db = nullptr;
    // Opened for writing because SQLite may have to roll back a journal left by the killed process
    // before it can read. Without the create flag, a missing database is not replaced by an empty
    // one.
    sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto coletar = [](void* saida, int, char** valores, char**) {
        *static_cast<std::string*>(saida) += valores[0] ? valores[0] : "NULL";
        return 0;
    };
    sqlite3_exec(db, "PRAGMA integrity_check", coletar, &e.integridade, nullptr);
    // If there is no such row the text stays empty, and a NULL value reads as "NULL"; neither
    // matches the pattern of a whole record.
    sqlite3_exec(db, "SELECT value FROM settings WHERE key = 'pix'", coletar, &e.registro, nullptr);
    sqlite3_close(db);
    return e;
}

std::vector<std::string> CopiasDeDanos(const fs::path& pasta) {
    std::vector<std::string> copias;
    for (const auto& entrada : fs::directory_iterator(pasta)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.find("damaged") != std::string::npos) {
            copias.push_back(nome);
        }
    }
    return copias;
}

TEST(KillTest, AGameKilledWhileItSavesKeepsASoundDatabaseAndAWholeRecord) {
    const fs::path pasta =
        fs::temp_directory_path() / ("zembra-kill-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    const fs::path script = pasta / "saving.txt";
    std::ofstream(script) << SavingScript();
    const fs::path dados = pasta / "data";
    const fs::path banco = dados / "zembra.db";

    // One whole session: the record there is to keep, and how long a session lasts.
    const auto inicio = Clock::now();
    // This session must end normally, since its record and its duration are the basis for every
    // kill below.
    ASSERT_EQ(Wait(Start(script, dados)), 0);
    const auto duracao = Clock::now() - inicio;
    std::string anterior = Ler(banco).registro;
    // Only the language may vary. The whole text has to match, so a record cut short or mixed from
    // two saves fails.
    const std::regex inteiro(
        R"re(<\?xml version="1\.0" encoding="utf-8"\?><PlayerInfo><Jogador d="0\.0" s="1" e="0" )re"
        R"re(i="(en|pt|es|fr|de|ru|ja)" t="1" /></PlayerInfo>)re");
    ASSERT_TRUE(std::regex_match(anterior, inteiro)) << anterior;

    const unsigned seed = std::random_device{}();
    // A failure shows the seed, so the same waiting times can be drawn again, though the moment
    // reached in the game may still differ.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 aleatorio(seed);
    // The range covers the full session, so a kill may fall before the first save, during one or
    // after the last.
    std::uniform_int_distribution<long long> momento(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duracao).count());
    int mudancas = 0;
    for (int i = 0; i < kKills; ++i) {
        const auto espera = std::chrono::microseconds(momento(aleatorio));
        SCOPED_TRACE("killed after " + std::to_string(espera.count()) + " us");
        const pid_t pid = Start(script, dados);
        std::this_thread::sleep_for(espera);
        // SIGKILL cannot be caught, so the game gets no chance to finish a save or close the
        // database.
        kill(pid, SIGKILL);
        // Waiting here makes sure that the process is gone before its database is opened.
        Wait(pid);

        const Estado depois = Ler(banco);
        EXPECT_EQ(depois.integridade, "ok");
        EXPECT_TRUE(std::regex_match(depois.registro, inteiro)) << depois.registro;
        // Counted but not required: a kill before a new save is complete rightly leaves the
        // earlier record.
        mudancas += depois.registro != anterior ? 1 : 0;
        anterior = depois.registro;
    }
    // The next start finds nothing damaged and saves as ever.
    EXPECT_EQ(Wait(Start(script, dados)), 0);
    EXPECT_EQ(Ler(banco).integridade, "ok");
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(CopiasDeDanos(dados).empty()) << CopiasDeDanos(dados).front();
    RecordProperty("kills that changed the record", mudancas);
    fs::remove_all(pasta);
}

}  // namespace
