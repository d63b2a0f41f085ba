#pragma once
// Where the game finds its assets and keeps its data, and the text resources among the assets.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Paths {
public:
    // The assets folder: $ZEMBRA_ASSETS, else the source tree's assets of this build.
    static std::filesystem::path assets();
    // The data folder: set by the command line, else $XDG_DATA_HOME/zembra or
    // ~/.local/share/zembra. Created on first use.
    static std::filesystem::path dataDir();
    static void setDataDir(std::filesystem::path dir);
};

class Resources {
public:
    // A text resource by name without extension ("XML/conquistas" is assets/XML/conquistas.xml,
    // or .txt); nothing when there is none.
    static std::optional<std::string> loadText(const std::string& name);
};

}  // namespace engine
