#include "platform/services/online_social.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace engine {

namespace {

using nlohmann::json;

// A request's body as text. A name or replay whose bytes are not UTF-8 (a damaged setting, a
// command-line argument) is sent with those bytes replaced instead of throwing.
std::string bodyText(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

constexpr auto kRetryFirst = std::chrono::seconds(5);
constexpr auto kRetryLongest = std::chrono::seconds(60);
constexpr auto kSettleAtExit = std::chrono::seconds(10);

std::string randomHex(int bytes) {
    std::random_device random;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned value = random() & 0xff;
        out += kDigits[value >> 4];
        out += kDigits[value & 15];
    }
    return out;
}

std::string errorOf(const HttpAnswer& answer) {
    const json body = json::parse(answer.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        return body["error"];
    }
    return answer.status == 0 ? "no answer" : "status " + std::to_string(answer.status);
}

// The outbox and the player live beside the stored settings; without a settings file, in a
// private database for the process.
sqlite3* database() {
    static sqlite3* memory = nullptr;
    if (sqlite3* db = settings().database()) {
        return db;
    }
    if (!memory) {
        sqlite3_open(":memory:", &memory);
    }
    return memory;
}

bool run(const char* sql, const std::vector<std::string>& params,
         std::vector<std::vector<std::string>>* rows = nullptr) {
    sqlite3* db = database();
    sqlite3_stmt* stmt = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        Log::error(std::string("online: ") + (db ? sqlite3_errmsg(db) : "no database"));
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(),
                          static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    }
    int status = 0;
    while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(text ? text : "");
            }
            rows->push_back(std::move(row));
        }
    }
    sqlite3_finalize(stmt);
    if (status != SQLITE_DONE) {
        Log::error(std::string("online: ") + sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// What the server answers for a run it took; anything else on the way (a proxy, a portal, a
// wrong address) may answer 200 too, and the run would be lost if that counted.
bool takenRun(const HttpAnswer& answer) {
    if (answer.status != 200 && answer.status != 201) {
        return false;
    }
    const json body = json::parse(answer.body, nullptr, false);
    return body.is_object() && body.contains("run") && body["run"].is_number_integer();
}

// A refusal in the server's own words ({"error": ...}); a bare status from something else on the
// way says nothing about the run or the player.
bool refusedByServer(const HttpAnswer& answer) {
    const json body = json::parse(answer.body, nullptr, false);
    return body.is_object() && body.contains("error") && body["error"].is_string();
}

std::string metres(double distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f m", std::trunc(distance * 10) / 10);
    return text;
}

// A field of an object when it is there with the type asked for. Nothing here throws: the
// browser build cannot catch.
template <class T>
std::optional<T> field(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) {
        return std::nullopt;
    }
    const json& value = object[key];
    bool fits = false;
    if constexpr (std::is_same_v<T, std::string>) {
        fits = value.is_string();
    } else if constexpr (std::is_same_v<T, bool>) {
        fits = value.is_boolean();
    } else if constexpr (std::is_integral_v<T>) {
        fits = value.is_number_integer();
    } else {
        fits = value.is_number();
    }
    return fits ? std::optional<T>(value.get<T>()) : std::nullopt;
}

const json* arrayOf(const json& body, const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_array() ? &body[key] : nullptr;
}

// The view of an answer in the server's form; nothing for anything else, and the view stays.
template <class Read>
std::optional<SocialViewContent> readAnswer(const HttpAnswer& answer, Read read) {
    if (answer.status != 200) {
        return std::nullopt;
    }
    auto view = read(json::parse(answer.body, nullptr, false));
    if (!view) {
        Log::error("online: the server's answer is not in its form");
    }
    return view;
}

// `me` is the player the leaderboard was asked around, if any.
std::optional<SocialViewContent> leaderboardOf(const json& body, std::optional<int64_t> me) {
    const json* entries = arrayOf(body, "entries");
    if (!entries) {
        return std::nullopt;
    }
    SocialViewContent view{"Leaderboard", "Not ranked yet", "No runs yet", {}};
    if (const auto rank =
            me && body.contains("around") ? field<int64_t>(body["around"], "rank") : std::nullopt) {
        view.subtitle = "Your rank: " + std::to_string(*rank);
    }
    for (const json& e : *entries) {
        const auto rank = field<int64_t>(e, "rank");
        const auto player = field<int64_t>(e, "player");
        const auto name = field<std::string>(e, "name");
        const auto distance = field<double>(e, "distance");
        if (!rank || !player || !name || !distance) {
            return std::nullopt;
        }
        const bool mine = player == me;
        view.rows.push_back({std::to_string(*rank) + ".  " + *name, mine ? "you" : "",
                             metres(*distance), "", !mine});
    }
    return view;
}

std::optional<SocialViewContent> achievementsOf(const json& body) {
    const json* achievements = arrayOf(body, "achievements");
    if (!achievements) {
        return std::nullopt;
    }
    SocialViewContent view{"Achievements", "", "No achievements", {}};
    int unlocked = 0;
    for (const json& a : *achievements) {
        const auto id = field<std::string>(a, "id");
        const auto done = field<bool>(a, "unlocked");
        const auto progress = field<double>(a, "progress");
        if (!id || !done || !progress) {
            return std::nullopt;
        }
        std::string name = *id;
        std::string description;
        for (const AchievementInfo& info : localSocial().achievementCatalogue()) {
            if (info.id == *id) {
                name = info.name;
                description = info.description;
            }
        }
        unlocked += *done ? 1 : 0;
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f%%", *progress);
        view.rows.push_back({name, description, *done ? "Unlocked" : "Locked", percent, !*done});
    }
    view.subtitle =
        std::to_string(unlocked) + " of " + std::to_string(view.rows.size()) + " unlocked";
    return view;
}

// The ids the server marks unlocked in an answer achievementsOf reads.
std::set<std::string> unlockedIdsOf(const json& body) {
    std::set<std::string> ids;
    for (const json& a : *arrayOf(body, "achievements")) {
        if (*field<bool>(a, "unlocked")) {
            ids.insert(*field<std::string>(a, "id"));
        }
    }
    return ids;
}

}  // namespace

OnlineSocial::OnlineSocial(Engine& engine, std::string serverUrl, EvidenceSource evidence)
    : engine_(engine), url_(std::move(serverUrl)), evidence_(std::move(evidence)), http_(engine) {
    while (!url_.empty() && url_.back() == '/') {
        url_.pop_back();
    }
    run("CREATE TABLE IF NOT EXISTS online_player (server TEXT PRIMARY KEY, id INTEGER NOT NULL,"
        " token TEXT NOT NULL, name TEXT NOT NULL)",
        {});
    run("CREATE TABLE IF NOT EXISTS online_outbox (key TEXT PRIMARY KEY, server TEXT NOT NULL,"
        " body TEXT NOT NULL, created_at INTEGER NOT NULL)",
        {});
    achievements_ = {"Achievements", url_, "Waiting for the server", {}};
    loadPlayer();
    setLeaderboard({"Leaderboard", url_, "Waiting for the server", {}});
    if (!playerId_ && !chosenName().empty()) {
        // A name chosen and not yet taken on the server: its first use.
        registerPlayer();
    } else {
        // Runs left from an earlier session go out now.
        sendNext();
    }
    refreshViews();
}

OnlineSocial::~OnlineSocial() {
    settle(kSettleAtExit);
    if (waitingRuns() > 0) {
        Log::info("online: " + std::to_string(waitingRuns()) +
                  " run(s) wait in the outbox for the next start");
    }
}

bool OnlineSocial::isSignedIn() const {
    return localSocial().isSignedIn();
}

SocialView OnlineSocial::openView() const {
    return localSocial().openView();
}

int OnlineSocial::waitingRuns() const {
    std::vector<std::vector<std::string>> rows;
    run("SELECT COUNT(*) FROM online_outbox WHERE server = ?", {url_}, &rows);
    return rows.empty() ? 0 : std::stoi(rows[0][0]);
}

void OnlineSocial::reportScore(int64_t, const std::string&, std::function<void(bool)> done) {
    const auto run = isSignedIn() && evidence_ ? evidence_() : std::nullopt;
    if (!run) {
        Log::error("online: this run has no replay, so it cannot be posted");
        if (done) {
            engine_.post([done] { done(false); });
        }
        return;
    }
    const std::string key = randomHex(16);
    const json body = {{"build", run->build}, {"replay", run->replay}, {"distance", run->distance}};
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Kept before anything is sent: a crash or a dead network loses nothing.
    if (!engine::run(
            "INSERT INTO online_outbox (key, server, body, created_at) VALUES (?, ?, ?, ?)",
            {key, url_, bodyText(body), std::to_string(now)})) {
        Log::error("online: the run could not be kept for sending");
    }
    if (done) {
        handlers_[key] = std::move(done);
    }
    sendNext();
}

void OnlineSocial::reportAchievement(const std::string&, double, std::function<void(bool)> done) {
    if (done) {
        engine_.post([done] { done(true); });
    }
}

void OnlineSocial::showLeaderboard() {
    refreshViews();
    openSocialView(SocialView::Leaderboard, leaderboard_);
}

void OnlineSocial::showAchievements() {
    refreshViews();
    openSocialView(SocialView::Achievements, achievements_);
}

void OnlineSocial::loadPlayer() {
    std::vector<std::vector<std::string>> rows;
    run("SELECT id, token, name FROM online_player WHERE server = ?", {url_}, &rows);
    if (rows.empty()) {
        return;
    }
    playerId_ = std::stoll(rows[0][0]);
    token_ = rows[0][1];
    name_ = rows[0][2];
    takeChosenName();
}

std::string OnlineSocial::chosenName() const {
    return settings().getString("online_name", "");
}

void OnlineSocial::takeChosenName() {
    const std::string chosen = chosenName();
    if (playerId_ && !chosen.empty() && chosen != name_) {
        rename(chosen);
    }
}

void OnlineSocial::changeName(const std::string& name) {
    settings().setString("online_name", name);
    nameNote_.clear();
    if (playerId_) {
        takeChosenName();
    } else if (!registering_) {
        registerPlayer();
    }
}

// A name the server refused for good is dropped, and the leaderboard view says why.
void OnlineSocial::refuseName(const std::string& name, const HttpAnswer& answer) {
    Log::error("online: cannot take the name " + name + ": " + errorOf(answer));
    settings().setString("online_name", playerId_ ? name_ : "");
    nameNote_ = answer.status == 409 ? name + " is taken" : name + " cannot be a name";
    setLeaderboard(leaderboard_);
}

void OnlineSocial::rename(const std::string& name) {
    submit({"PATCH",
            "/v1/players/" + std::to_string(*playerId_),
            bodyText(json{{"name", name}}),
            {"Authorization: Bearer " + token_},
            [this, name](const HttpAnswer& answer) {
                if (answer.status == 200) {
                    run("UPDATE online_player SET name = ? WHERE server = ?", {name, url_});
                    name_ = name;
                    Log::info("online: now named " + name);
                    refreshViews();
                } else if ((answer.status == 400 || answer.status == 409) &&
                           refusedByServer(answer)) {
                    refuseName(name, answer);
                } else {
                    Log::error("online: cannot take the name " + name + " now: " + errorOf(answer));
                }
            }});
}

void OnlineSocial::registerPlayer() {
    registering_ = true;
    // Without a name of his own the player walks as "Walker" and a few random letters, until he
    // chooses one in the leaderboard view.
    const std::string chosen = chosenName();
    const std::string name = chosen.empty() ? "Walker " + randomHex(3) : chosen;
    submit({"POST",
            "/v1/players",
            bodyText(json{{"name", name}}),
            {},
            [this, name, chosen](const HttpAnswer& answer) {
                registering_ = false;
                const json body = json::parse(answer.body, nullptr, false);
                if (answer.status == 201 && body.is_object() && body.contains("id") &&
                    body["id"].is_number_integer() && body.contains("token") &&
                    body["token"].is_string()) {
                    playerId_ = body["id"].get<int64_t>();
                    token_ = body["token"].get<std::string>();
                    run("INSERT OR REPLACE INTO online_player (server, id, token, name)"
                        " VALUES (?, ?, ?, ?)",
                        {url_, std::to_string(*playerId_), token_, name});
                    name_ = name;
                    unlocked_.emplace();
                    Log::info("online: registered as " + name);
                    // A name chosen while the registration was on its way.
                    takeChosenName();
                    refreshViews();
                    sendNext();
                    return;
                }
                if ((answer.status == 400 || answer.status == 409) && refusedByServer(answer)) {
                    if (!chosen.empty()) {
                        refuseName(chosen, answer);
                    }
                    // Runs waiting go out under a walker's name (new letters when those were
                    // taken).
                    sendNext();
                    return;
                }
                Log::error("online: cannot register a player: " + errorOf(answer));
                for (auto& [key, done] : handlers_) {
                    done(false);
                }
                handlers_.clear();
                retryLater();
            }});
}

void OnlineSocial::sendNext() {
    if (inFlight_ || registering_) {
        return;
    }
    std::vector<std::vector<std::string>> rows;
    run("SELECT key, body FROM online_outbox WHERE server = ? ORDER BY created_at, rowid LIMIT 1",
        {url_}, &rows);
    if (rows.empty()) {
        return;
    }
    if (!playerId_) {
        registerPlayer();
        return;
    }
    inFlight_ = true;
    const std::string key = rows[0][0];
    submit({"POST",
            "/v1/runs",
            rows[0][1],
            {"Authorization: Bearer " + token_, "Idempotency-Key: " + key},
            [this, key](const HttpAnswer& answer) { onRunAnswer(key, answer); }});
}

void OnlineSocial::onRunAnswer(const std::string& key, const HttpAnswer& answer) {
    inFlight_ = false;
    auto handler = handlers_.find(key);
    auto finish = [&](bool ok) {
        if (handler != handlers_.end()) {
            handler->second(ok);
            handlers_.erase(handler);
        }
    };
    const long s = answer.status;
    if (takenRun(answer)) {
        run("DELETE FROM online_outbox WHERE key = ?", {key});
        retry_ = kRetryFirst;
        finish(true);
        refreshViews();
        sendNext();
    } else if (s == 401 && refusedByServer(answer)) {
        // The server does not know this player (a new database): register anew, resend.
        run("DELETE FROM online_player WHERE server = ?", {url_});
        playerId_.reset();
        sendNext();
    } else if ((s == 400 || s == 413 || s == 422) && refusedByServer(answer)) {
        // Refused for good: sending it again would get the same answer.
        run("DELETE FROM online_outbox WHERE key = ?", {key});
        Log::error("online: the server refused a run: " + errorOf(answer));
        finish(false);
        sendNext();
    } else {
        Log::error("online: the run waits in the outbox (" + errorOf(answer) + ")");
        finish(false);
        retryLater();
    }
}

void OnlineSocial::retryLater() {
    const auto wait = retry_;
    retry_ = std::min<std::chrono::milliseconds>(retry_ * 2, kRetryLongest);
    http_.after(wait, [this] { sendNext(); });
}

// The ranks show from the first open; the player's own rank and achievements once he is
// registered. An answer that is not what the server sends leaves the view as it was.
void OnlineSocial::refreshViews() {
    const std::string around = playerId_ ? "&around=" + std::to_string(*playerId_) : "";
    submit({"GET",
            "/v1/leaderboard?limit=10" + around,
            "",
            {},
            [this, me = playerId_](const HttpAnswer& answer) {
                if (auto view = readAnswer(
                        answer, [me](const json& body) { return leaderboardOf(body, me); })) {
                    setLeaderboard(std::move(*view));
                }
            }});
    if (!playerId_) {
        return;
    }
    submit({"GET",
            "/v1/players/" + std::to_string(*playerId_) + "/achievements",
            "",
            {},
            [this](const HttpAnswer& answer) {
                std::set<std::string> unlocked;
                if (auto view = readAnswer(answer, [&unlocked](const json& body) {
                        auto read = achievementsOf(body);
                        if (read) {
                            unlocked = unlockedIdsOf(body);
                        }
                        return read;
                    })) {
                    achievements_ = std::move(*view);
                    updateSocialView(SocialView::Achievements, achievements_);
                    announceNewUnlocks(unlocked);
                }
            }});
}

// The server decides the unlocks; each one it reports first is announced as the local service
// announces its own. The first answer of a process only says what was unlocked before.
void OnlineSocial::announceNewUnlocks(const std::set<std::string>& unlocked) {
    if (unlocked_) {
        for (const std::string& id : unlocked) {
            if (!unlocked_->count(id)) {
                Log::info("online: achievement unlocked: " + id);
                announceAchievementUnlocked(localSocial().infoOf(id));
            }
        }
    }
    unlocked_ = unlocked;
}

void OnlineSocial::setLeaderboard(SocialViewContent view) {
    // The name as the server has it, or the one chosen for the registration.
    view.playerName = playerId_ ? name_ : chosenName();
    view.rename = [this](const std::string& name) { changeName(name); };
    view.nameNote = nameNote_;
    leaderboard_ = std::move(view);
    updateSocialView(SocialView::Leaderboard, leaderboard_);
}

void OnlineSocial::submit(Job job) {
    http_.send(
        {std::move(job.method), url_ + job.path, std::move(job.body), std::move(job.headers)},
        std::move(job.answered));
}

void OnlineSocial::settle(std::chrono::milliseconds timeout) {
    http_.settle(timeout);
}

}  // namespace engine
