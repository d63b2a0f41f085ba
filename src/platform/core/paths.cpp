#include "platform/core/paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "zembra/config.h"

namespace engine {

namespace {

std::filesystem::path& dataDirOverride() {
    static std::filesystem::path p;
    return p;
}

}  // namespace

std::filesystem::path Paths::assets() {
    if (const char* env = std::getenv("ZEMBRA_ASSETS"); env && *env) {
        return env;
    }
    return config::kAssetsDir;
}

std::filesystem::path Paths::dataDir() {
    std::filesystem::path dir = dataDirOverride();
    if (dir.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            dir = std::filesystem::path(xdg) / "zembra";
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            dir = std::filesystem::path(home) / ".local" / "share" / "zembra";
        } else {
            dir = std::filesystem::temp_directory_path() / "zembra";
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

void Paths::setDataDir(std::filesystem::path dir) {
    dataDirOverride() = std::move(dir);
}

std::optional<std::string> Resources::loadText(const std::string& name) {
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
