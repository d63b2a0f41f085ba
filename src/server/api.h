#pragma once
// The HTTP API: JSON in and out, errors as {"error": "..."}.
#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"
#include "server/verifier_pool.h"
#include "social/Conquista.h"

namespace httplib {
class Server;
}

namespace server {

struct ApiConfig {
    std::string build;  // the game's version; replays of any other are refused
    size_t maxBody = 4 << 20;
    int postLimit = 10;  // posts of one player per window
    int64_t postWindowMs = 60000;
    std::vector<Conquista> catalogue;
};

void installRoutes(httplib::Server& http, Store& store, VerifierPool& verifiers,
                   const ApiConfig& config);

// Names are 1 to 24 printable characters of UTF-8.
bool validName(const std::string& name);

}  // namespace server
