#pragma once
// Where the game finds its assets and keeps its data, and the text resources among the assets.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Paths {
public:
    // The assets folder, by the application's identity: its assets variable when set; else the
    // installed assets beside the executable, else the folder the build was configured to
    // install them in; the build tree's staged copy only for an executable inside it. The
    // folder, or a message that names the places looked in when none of them can be read.
    static std::variant<std::filesystem::path, std::string> findAssets();
    // The folder findAssets() gives; empty when there is none.
    static std::filesystem::path assets();

    // The data folder (the database, screenshots): set by the command line, else
    // $XDG_DATA_HOME/NAME or ~/.local/share/NAME, NAME the application's. Created on first use.
    static std::filesystem::path dataDir();
    // The log's folder: the command line's data folder when it set one, else
    // $XDG_STATE_HOME/NAME or ~/.local/state/NAME. Created on first use.
    static std::filesystem::path logDir();
    static void setDataDir(std::filesystem::path dir);
};

class Resources {
public:
    // A text resource by name without extension ("XML/conquistas" is assets/XML/conquistas.xml,
    // or .txt); nothing when there is none.
    static std::optional<std::string> loadText(const std::string& name);
};

}  // namespace engine
