// zembra-server: the online leaderboard of zembra. Posted runs rank only once their replay,
// played again with the game's own code, walks the distance they claim.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/identity.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "server/api.h"
#include "server/store.h"
#include "server/tokens.h"
#include "server/verifier_pool.h"
#include "social/ConquistasManager.h"
#include "zembra/build_id.h"
#include "zembra/config.h"

// Exits with 1 when the assets, catalogue, database or port fail and with 2 when --listen has no
// colon. CLI11_PARSE itself returns from main for --help, --version and arguments it cannot parse.
int main(int argc, char** argv) {
    engine::setAppIdentity(GameIdentity());
    if (const auto assets = engine::Paths::findAssets();
        const std::string* problem = std::get_if<std::string>(&assets)) {
        std::fprintf(stderr, "zembra-server: %s\n", problem->c_str());
        return 1;
    }
    // The pool below is given this same executable. This argument, when it is the only one, turns
    // the process into a verifier worker; it is tested before CLI11 runs, which knows no such
    // option and would reject it.
    if (argc == 2 && std::string(argv[1]) == "--verify-worker") {
        return server::VerifierPool::serveWorker();
    }
    // hardware_concurrency may answer 0 when the count is unknown; the default is then one worker.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string listen = "127.0.0.1:8080";
    std::string database = "sqlite:zembra-server.db";
    int workers = cores;
    size_t queue = 64;
    int threads = 96;
    int connections = 8;
    double verifyTimeout = 120;
    server::ApiConfig config;
    config.build = config::kBuild;
    int postWindow = 60;
    CLI::App app{"zembra-server: the online leaderboard of zembra, ranking runs proven by replay"};
    app.set_version_flag("--version", std::string("zembra-server ") + config::kBuild);
    app.add_option("--listen", listen, "Address to listen on, HOST:PORT (port 0: any free one)");
    app.add_option("--database", database,
                   "sqlite:PATH (default sqlite:zembra-server.db) or postgresql://...");
    app.add_option("--workers", workers, "Verifier processes (default: one per core)");
    app.add_option("--queue", queue, "Replays waiting for a verifier before posts get 503");
    app.add_option("--threads", threads, "Threads serving connections");
    app.add_option("--connections", connections, "PostgreSQL connections (SQLite uses one)");
    app.add_option("--post-limit", config.postLimit, "Posts of one player per window (429 beyond)");
    app.add_option("--post-window", postWindow, "The window of --post-limit, in seconds");
    app.add_option("--max-body", config.maxBody, "Largest request body in bytes (413 beyond)");
    app.add_option("--verify-timeout", verifyTimeout, "Seconds one replay may take to check");
    CLI11_PARSE(app, argc, argv);
    // Widened before multiplying, so that a long window does not overflow int: 60 becomes 60000.
    config.postWindowMs = static_cast<int64_t>(postWindow) * 1000;

    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "zembra-server: --listen wants HOST:PORT\n");
        return 2;
    }
    const std::string host = listen.substr(0, colon);
    const int port = std::atoi(listen.c_str() + colon + 1);

    // Writing to a socket or pipe whose other end has closed would otherwise kill the whole
    // process; now the write just fails with an error.
    signal(SIGPIPE, SIG_IGN);
    engine::Log::setQuiet(true);
    const ConquistasManager* catalogue = ConquistasManager::GetInstance();
    if (!catalogue->listaConquistas) {
        std::fprintf(stderr, "zembra-server: the achievement catalogue cannot be read\n");
        return 1;
    }
    config.catalogue.assign(catalogue->listaConquistas->begin(), catalogue->listaConquistas->end());
    try {
        server::initTokens();
        // The store and the pool are declared before the HTTP server and so destroyed after it;
        // the routes are given references to both.
        server::Store store(database, connections);
        // The link names the running binary whatever argv[0] or the working directory is. The
        // timeout is scaled before the cast, so fractions count: 0.5 seconds gives 500 ms.
        server::VerifierPool verifiers(
            std::filesystem::read_symlink("/proc/self/exe").string(), workers, queue,
            std::chrono::milliseconds(static_cast<int64_t>(verifyTimeout * 1000)));
        httplib::Server http;
        http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        // A restarted server takes its port back at once; a second one on a taken port fails
        // rather than sharing it unseen (the library's default, SO_REUSEPORT, would share).
        http.set_socket_options([](int socket) {
            const int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        server::installRoutes(http, store, verifiers, config);
        // Binding comes apart from listening so that the line printed below can name the real
        // port, also when port 0 let the system choose one.
        const int bound =
            port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
        if (bound < 0) {
            std::fprintf(stderr, "zembra-server: cannot listen on %s\n", listen.c_str());
            return 1;
        }
        std::printf("zembra-server: listening on %s:%d\n", host.c_str(), bound);
        // Stdout to a pipe or file is buffered, and the next call blocks while the server runs;
        // unflushed, the line would not reach a process waiting for it.
        std::fflush(stdout);
        http.listen_after_bind();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zembra-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
