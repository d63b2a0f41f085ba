/*
 * Serves the game's HTTP API: players, runs, the leaderboard, replays and achievements.
 * installRoutes binds each path to a method of Routes, wrapped so that an exception becomes a JSON
 * error. A handler checks its input step by step and returns at the first refusal, so the order of
 * the checks decides which status a client sees. Only renaming and posting a run ask for a token.
 * A posted run is played again by a verifier, and the verifier's figures are the ones stored.
 */
#include "server/api.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "server/tokens.h"

namespace server {

namespace {

using nlohmann::json;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& why) {
    reply(res, status, {{"error", why}});
}

std::optional<json> objectBody(const httplib::Request& req) {
    // The third argument turns exceptions off: malformed JSON comes back as a discarded value.
    // Valid JSON that is not an object, such as [1], is refused the same way, so callers may look
    // up keys directly.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return std::nullopt;
    }
    return body;
}

std::optional<int64_t> idIn(const std::string& text) {
    int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be a positive number that fits 64 bits: "12x", "", "+5", "0" and "-3"
    // are all refused, and so is an overflow. The leaderboard's limit relies on the same rule.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        return std::nullopt;
    }
    return id;
}

// The player of a valid bearer token.
std::optional<int64_t> authenticate(Store& store, const httplib::Request& req) {
    // The token names the player and carries the secret; the store holds only the secret's hash,
    // so the secret is hashed before comparing. A malformed token, an unknown player and a wrong
    // secret give the same empty result, and the caller answers 401 to each.
    const auto token = parseBearer(req.get_header_value("Authorization"));
    if (!token) {
        return std::nullopt;
    }
    const auto player = store.player(token->player);
    if (!player || !sameHash(hashSecret(token->secret), player->tokenHash)) {
        return std::nullopt;
    }
    return player->id;
}

bool validKey(const std::string& key) {
    if (key.empty() || key.size() > 64) {
        return false;
    }
    for (const char c : key) {
        // The cast is needed because isalnum is undefined for negative values, which bytes above
        // 127 are where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// The verified distance matches a claim to the tenth of a metre; a claim written in tenths
// (12.3) must not fall below its tenth by the rounding of its binary form.
bool sameTenth(double verified, double claimed) {
    // Tenths are cut, not rounded: a verified 12.37 gives 123 and matches claims of 12.3 or 12.39,
    // but not 12.4, which gives 124.
    return std::trunc(verified * 10) == std::trunc(claimed * 10 + 1e-9);
}

json runAnswer(Store& store, const StoredRun& run) {
    // The rank is worked out when the answer is written, so a retry of the same post may show
    // another rank than the first answer did.
    return {{"run", run.id}, {"distance", run.distance}, {"rank", store.rankOfRun(run.id)}};
}

std::string kindOf(TipoConquista tipo) {
    switch (tipo) {
        case TipoConquista::DISTANCIA:
            return "distance";
        case TipoConquista::EQUILIBRIO:
            return "balance";
        case TipoConquista::INDEFINIDO:
            break;
    }
    return "none";
}

// The name of a {"name": NAME} body; otherwise the answer is the refusal.
std::optional<std::string> nameIn(const httplib::Request& req, httplib::Response& res) {
    const auto body = objectBody(req);
    // contains must come first: on a const json object, operator[] with a missing key is
    // undefined.
    if (!body || !body->contains("name") || !(*body)["name"].is_string()) {
        fail(res, 400, "the body must be {\"name\": NAME}");
        return std::nullopt;
    }
    const std::string name = (*body)["name"];
    if (!validName(name)) {
        fail(res, 400, "a name is 1 to 24 printable characters");
        return std::nullopt;
    }
    return name;
}

// Holds references only, so the store, the verifiers and the config must outlive the server's
// handlers.
struct Routes {
    Store& store;
    VerifierPool& verifiers;
    const ApiConfig& config;

    void addPlayer(const httplib::Request& req, httplib::Response& res) {
        const auto name = nameIn(req, res);
        if (!name) {
            return;
        }
        // The plain secret goes out only inside this answer's token; the store receives its hash
        // and cannot give the token again.
        const std::string secret = newSecret();
        const auto id = store.addPlayer(*name, hashSecret(secret), nowMs());
        if (!id) {
            return fail(res, 409, "that name is taken");
        }
        reply(res, 201, {{"id", *id}, {"token", tokenText(*id, secret)}});
    }

    void renamePlayer(const httplib::Request& req, httplib::Response& res) {
        const auto id = idIn(req.matches[1]);
        const auto player = authenticate(store, req);
        if (!player) {
            return fail(res, 401, "a valid token is needed");
        }
        // Two optionals are compared: an id that is no number is empty and never equals the
        // player, so it ends in 403 like another player's id.
        if (id != player) {
            return fail(res, 403, "a player can rename only himself");
        }
        const auto name = nameIn(req, res);
        if (!name) {
            return;
        }
        if (!store.renamePlayer(*player, *name)) {
            return fail(res, 409, "that name is taken");
        }
        reply(res, 200, {{"id", *player}, {"name", *name}});
    }

    // The order matters. A known key is answered before the post limit, so retries are not turned
    // away by it; the build is compared before a verifier is asked, so a replay of another build
    // takes up none.
    void addRun(const httplib::Request& req, httplib::Response& res) {
        const auto player = authenticate(store, req);
        if (!player) {
            return fail(res, 401, "a valid token is needed");
        }
        std::optional<std::string> key;
        if (req.has_header("Idempotency-Key")) {
            key = req.get_header_value("Idempotency-Key");
            if (!validKey(*key)) {
                return fail(res, 400, "an idempotency key is 1 to 64 letters, digits, - or _");
            }
            // A retry of a run already taken gets the first answer, and nothing is added.
            if (const auto known = store.runByKey(*player, *key)) {
                return reply(res, 200, runAnswer(store, *known));
            }
        }
        // Asked before the body is parsed, so posts with a malformed body pass through the limit
        // as well.
        if (!store.admitPost(*player, config.postLimit, config.postWindowMs, nowMs())) {
            // The header is in whole seconds: a window of 60000 ms gives 60. The division cuts, so
            // a window under one second would give 0.
            res.set_header("Retry-After", std::to_string(config.postWindowMs / 1000));
            return fail(res, 429, "too many posts; wait a little");
        }
        const auto body = objectBody(req);
        if (!body || !body->contains("build") || !(*body)["build"].is_string() ||
            !body->contains("replay") || !(*body)["replay"].is_string() ||
            !body->contains("distance") || !(*body)["distance"].is_number()) {
            return fail(res, 400,
                        "the body must be {\"build\": TEXT, \"replay\": TEXT, \"distance\": "
                        "NUMBER}");
        }
        NewRun run;
        run.player = *player;
        run.key = key;
        run.build = (*body)["build"];
        run.replay = (*body)["replay"];
        const double claimed = (*body)["distance"];
        if (!std::isfinite(claimed) || claimed < 0 || run.replay.find('\0') != std::string::npos) {
            return fail(res, 400, "the distance must be a number of metres, the replay text");
        }
        if (run.build != config.build) {
            return fail(res, 422,
                        "the replay is of build " + run.build + "; this server checks runs of " +
                            config.build);
        }
        // An empty result means that no verifier took the replay. Otherwise get() holds this
        // request until the verdict is there.
        auto checking = verifiers.submit(run.replay);
        if (!checking) {
            res.set_header("Retry-After", "1");
            return fail(res, 503, "every verifier is busy; try again shortly");
        }
        const auto verdict = checking->get();
        // No verdict says nothing about the replay itself, hence a 503 that invites a retry, where
        // the refusals below are final 422s.
        if (!verdict) {
            res.set_header("Retry-After", "5");
            return fail(res, 503, "the replay cannot be checked now; try again later");
        }
        const CheckedRun& checked = *verdict;
        if (!checked.unplayable.empty()) {
            return fail(res, 422, "the replay cannot be played: " + checked.unplayable);
        }
        if (!checked.fell) {
            return fail(res, 422, "the replay does not end in a fall");
        }
        if (!sameTenth(checked.distance, claimed)) {
            return fail(res, 422,
                        "the replay walks " + exactText(checked.distance) + " m, not " +
                            exactText(claimed) + " m");
        }
        // Level, distance, balancing time and achievements come from the verifier; the claimed
        // distance served only for the comparison above and is not stored.
        run.level = checked.level;
        run.distance = checked.distance;
        run.balancingTime = checked.balancingTime;
        run.unlocked = checked.achievements;
        const StoredRun stored = store.addRun(run, nowMs());
        // The store may find the run already there although the key lookup above did not; the
        // answer is then 200 with that run, not 201.
        reply(res, stored.existed ? 200 : 201, runAnswer(store, stored));
    }

    void leaderboard(const httplib::Request& req, httplib::Response& res) {
        int64_t limit = 10;
        if (req.has_param("limit")) {
            const auto n = idIn(req.get_param_value("limit"));
            if (!n || *n > 100) {
                return fail(res, 400, "limit is a number from 1 to 100");
            }
            limit = *n;
        }
        int64_t offset = 0;
        json around = nullptr;
        if (req.has_param("around")) {
            const auto player = idIn(req.get_param_value("around"));
            if (!player) {
                return fail(res, 400, "around is a player id");
            }
            const auto rank = store.rankOfPlayer(*player);
            // A player without a rank gets a null rank, and the list starts from the top.
            around = {{"player", *player}, {"rank", rank ? json(*rank) : json(nullptr)}};
            if (rank) {
                // Puts the player near the middle of the page: rank 57 with limit 10 gives 57 - 1
                // - 5 = 51 entries to skip. Near the top the result would be negative, as with
                // rank 3, and becomes 0.
                offset = std::max<int64_t>(0, *rank - 1 - limit / 2);
            }
        }
        json entries = json::array();
        for (const LeaderboardEntry& e : store.leaderboard(offset, limit)) {
            entries.push_back({{"rank", e.rank},
                               {"player", e.player},
                               {"name", e.name},
                               {"distance", e.distance},
                               {"run", e.run}});
        }
        reply(res, 200, {{"entries", entries}, {"around", around}});
    }

    void replay(const httplib::Request& req, httplib::Response& res) {
        const auto id = idIn(req.matches[1]);
        // A malformed id and an unknown run both leave this empty and share the 404.
        const auto text = id ? store.replay(*id) : std::nullopt;
        if (!text) {
            return fail(res, 404, "no such run");
        }
        res.status = 200;
        res.set_content(*text, "text/plain; charset=utf-8");
    }

    void achievements(const httplib::Request& req, httplib::Response& res) {
        const auto id = idIn(req.matches[1]);
        // The player is looked up first so that an unknown id gives 404, not a list with no
        // progress.
        if (!id || !store.player(*id)) {
            return fail(res, 404, "no such player");
        }
        const auto unlocked = store.unlocks(*id);
        json list = json::array();
        for (const Conquista& c : config.catalogue) {
            // Progress is the best result as a percentage of the goal: a best of 125 towards 500
            // gives 25. Distance counts within the achievement's level, balance by its extra
            // field. Goals of 0 or less are skipped to avoid the division, and other kinds stay at
            // 0 until unlocked.
            double progress = 0;
            if (c.tipo == TipoConquista::DISTANCIA && c.valor > 0) {
                progress = store.bestDistance(*id, c.nomeNivel) / c.valor * 100;
            } else if (c.tipo == TipoConquista::EQUILIBRIO && c.valor > 0) {
                progress = store.bestBalancing(*id, c.extra) / c.valor * 100;
            }
            // A stored unlock counts as 100 whatever the best result says. The reverse does not
            // hold: a best result at the goal shows 100, but unlocked stays false until the store
            // has the unlock.
            const auto it = unlocked.find(c.GetCodigoDaPlataformaSocial());
            if (it != unlocked.end()) {
                progress = 100;
            }
            list.push_back({{"id", c.GetCodigoDaPlataformaSocial()},
                            {"code", c.codigo},
                            {"kind", kindOf(c.tipo)},
                            {"progress", std::min(100.0, progress)},
                            {"unlocked", it != unlocked.end()},
                            {"unlockedAt", it != unlocked.end() ? json(it->second) : json()}});
        }
        reply(res, 200, {{"achievements", list}});
    }
};

}  // namespace

// Decodes the name as strict UTF-8, one code point per turn, and counts code points, not bytes: 24
// letters "é" take 48 bytes and pass, while a letter followed by a combining accent counts as two.
// An empty name fails at the final count.
bool validName(const std::string& name) {
    size_t characters = 0;
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte, or 0xF8 and above, gives 0 and is refused.
        const size_t length = b < 0x80         ? 1
                              : (b >> 5) == 6  ? 2
                              : (b >> 4) == 14 ? 3
                              : (b >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > name.size()) {
            return false;
        }
        // The shift leaves just the lead byte's payload bits: 0x1f, 0x0f or 0x07 for two, three or
        // four bytes. For 0xC3 0xA9 that is 3, and (3 << 6) | 0x29 gives 0xE9, "é".
        uint32_t code = length == 1 ? b : b & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(name[i + k]);
            if ((c >> 6) != 2) {
                return false;
            }
            code = (code << 6) | (c & 0x3f);
        }
        // Indexed by length: a code below its entry was written with more bytes than it needs, as
        // 0xC0 0xAF for "/". The test also refuses surrogates, control characters and the line and
        // paragraph separators.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ||
            code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029) {
            return false;
        }
        i += length;
        ++characters;
    }
    return characters >= 1 && characters <= 24;
}

void installRoutes(httplib::Server& http, Store& store, VerifierPool& verifiers,
                   const ApiConfig& config) {
    // Each handler copies this pointer, so the Routes object lives as long as the server keeps its
    // handlers, after this function has returned.
    auto routes = std::make_shared<Routes>(Routes{store, verifiers, config});
    // Wraps a handler so that no exception leaves it. Database errors are caught first and become
    // a 503 that a client may retry, others a 500; the details go to stderr and the client gets
    // only a general text.
    auto guarded = [routes](void (Routes::*handler)(const httplib::Request&, httplib::Response&)) {
        return [routes, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                ((*routes).*handler)(req, res);
            } catch (const SqlError& e) {
                std::fprintf(stderr, "zembra-server: %s\n", e.what());
                fail(res, 503, "the database cannot answer now");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zembra-server: %s\n", e.what());
                fail(res, 500, "the request could not be served");
            }
        };
    };
    http.set_payload_max_length(config.maxBody);
    // The browser build is served from elsewhere: its pages may call the API. A bearer token is
    // no cookie a page could borrow, so any origin may.
    http.set_default_headers(
        {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "Retry-After"}});
    // Browsers ask this before a cross-origin request that uses PATCH or an Authorization header.
    // A new method or request header must be added here, or pages cannot use it; the answer may be
    // kept for 600 seconds.
    http.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH");
        res.set_header("Access-Control-Allow-Headers",
                       "Authorization, Content-Type, Idempotency-Key");
        res.set_header("Access-Control-Max-Age", "600");
        res.status = 204;
    });
    http.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, {{"status", "ok"}});
    });
    http.Post("/v1/players", guarded(&Routes::addPlayer));
    // The pattern takes any single segment, not just digits, so a malformed id reaches the handler
    // and gets its answer.
    http.Patch(R"(/v1/players/([^/]+))", guarded(&Routes::renamePlayer));
    http.Post("/v1/runs", guarded(&Routes::addRun));
    http.Get("/v1/leaderboard", guarded(&Routes::leaderboard));
    http.Get(R"(/v1/runs/([^/]+)/replay)", guarded(&Routes::replay));
    http.Get(R"(/v1/players/([^/]+)/achievements)", guarded(&Routes::achievements));
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // This handler also runs for errors the routes have answered themselves; the test keeps
        // their message and fills in only a reply without a body, such as one for an unknown path
        // or an oversized request.
        if (res.body.empty()) {
            fail(res, res.status,
                 res.status == 413   ? "the body is too large"
                 : res.status == 404 ? "no such resource"
                                     : "the request cannot be served");
        }
    });
}

}  // namespace server
