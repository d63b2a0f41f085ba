/*
 * Works out where assets, saved data and the log live from the application's identity, the
 * environment and an optional override. Assets are sought through a list of candidates, and the
 * first folder that opens wins. The data and log folders share the override and otherwise follow
 * the same chain of fallbacks, then get created. Folders are worked out afresh on each call, so an
 * override set late affects only the calls after it.
 */
#include "platform/core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/app_identity.h"
#include "platform/core/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

fs::path& dataDirOverride() {
    static fs::path p;
    return p;
}

// A variable of the XDG base-directory kind: set, and an absolute path (relative ones are to be
// ignored).
std::optional<fs::path> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and so does a relative value such as "share".
    if (!value || !*value || fs::path(value).is_relative()) {
        return std::nullopt;
    }
    return fs::path(value);
}

// The account's home folder from the user database, for a process started without HOME.
std::optional<fs::path> accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call returns 0 even when the user has no entry, leaving found null, so both are tested.
    // The strings it finds live in the buffer, so the path is copied out before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

// $VARIABLE/NAME, else ~/FALLBACK/NAME, NAME being the application's. Without HOME nor the variable
// the folder is the account's, else one in the temporary directory: either is told, once, so that
// nobody has to wonder where `what` went.
fs::path baseDirectory(const char* variable, const fs::path& fallback, const char* what) {
    const std::string& name = appIdentity().name;
    if (const auto base = absoluteVariable(variable)) {
        return *base / name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / fallback / name;
    }
    const auto account = accountHome();
    fs::path dir = account ? *account / fallback / name : fs::temp_directory_path() / name;
    static std::set<fs::path> told;
    // insert() reports true only for a folder not seen before, so repeated calls that fall back to
    // the same one log a single line.
    if (told.insert(dir).second) {
        Log::info(std::string("neither HOME nor ") + variable + " is set: " + what + " goes to " +
                  dir.string());
    }
    return dir;
}

fs::path created(fs::path dir) {
    // A folder that exists already is no error, and a failure is not reported: the caller gets the
    // path either way and learns of it on opening a file there.
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
}

bool readableFolder(const fs::path& dir) {
    std::error_code error;
    // Opening the folder proves at once that it exists, is a folder and may be listed, which a
    // test for existence would not.
    fs::directory_iterator it(dir, error);
    return !error;
}

bool inside(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    // Both paths are resolved first, so that symbolic links and ".." do not hide a match. Parts
    // that do not exist are allowed.
    const fs::path f = fs::weakly_canonical(file, error);
    const fs::path d = fs::weakly_canonical(folder, error);
    // Compared name by name, not as text: /a/build holds /a/build/bin/game but not /a/build2/game,
    // though the strings share a prefix.
    const auto [end, rest] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    // An empty folder, as an error leaves it, would otherwise count as holding every file.
    return !d.empty() && end == d.end();
}

}  // namespace

std::variant<fs::path, std::string> Paths::findAssets() {
    const AppIdentity& app = appIdentity();
    const char* env =
        app.assetsVariable.empty() ? nullptr : std::getenv(app.assetsVariable.c_str());
    // A variable that is set decides alone: if its folder cannot be read the search ends with a
    // message, so a mistyped path is not covered up by installed assets.
    if (env && *env) {
        if (readableFolder(env)) {
            return fs::path(env);
        }
        return "the assets folder " + app.assetsVariable + " names cannot be read: " + env;
    }
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> places;
    if (!error) {
        // Normalising folds the steps upwards: /opt/g/bin with ../share becomes /opt/g/share,
        // which also reads better in the message.
        places.push_back(
            (executable.parent_path() / app.assetsBesideExecutable).lexically_normal());
    }
    places.push_back(app.assetsInstalled);
    // The build tree plays from the assets it staged; an installed copy never does.
    if (!error && inside(executable, app.buildDir)) {
        places.push_back(app.buildAssets);
    }
    std::string looked;
    for (const fs::path& place : places) {
        if (readableFolder(place)) {
            return place;
        }
        looked += (looked.empty() ? "" : ", ") + place.string();
    }
    return "no readable assets folder (looked in " + looked + "); set " + app.assetsVariable +
           " to the folder that holds them";
}

fs::path Paths::assets() {
    const auto assets = findAssets();
    // The message is dropped here; a caller that has to explain the failure needs findAssets().
    const fs::path* folder = std::get_if<fs::path>(&assets);
    return folder ? *folder : fs::path();
}

fs::path Paths::dataDir() {
    // The override is used as it stands, without the application's name added.
    const fs::path& chosen = dataDirOverride();
    return created(chosen.empty() ? baseDirectory("XDG_DATA_HOME", ".local/share", "saved data")
                                  : chosen);
}

fs::path Paths::logDir() {
    const fs::path& chosen = dataDirOverride();
    return created(chosen.empty() ? baseDirectory("XDG_STATE_HOME", ".local/state", "the log")
                                  : chosen);
}

void Paths::setDataDir(fs::path dir) {
    // Nothing is created yet; that waits for dataDir() or logDir(). An empty path brings the
    // defaults back.
    dataDirOverride() = std::move(dir);
}

std::optional<std::string> Resources::loadText(const std::string& name) {
    // The first name that opens wins, so an .xml file hides a .txt one of the same name. The empty
    // extension comes last and lets a caller give the full file name. An empty file yields an
    // empty string, not nothing.
    for (const char* extension : {".xml", ".txt", ""}) {
        std::ifstream in(Paths::assets() / (name + extension), std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    return std::nullopt;
}

}  // namespace engine
