// zembra: the game in a window, or headless under a script.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game_app.h"
#include "app/identity.h"
#include "app/options.h"
#include "platform/core/paths.h"
#include "platform/headless/script.h"

namespace {

// Reads and checks the script before anything touches saved data.
std::variant<engine::Script, int> loadScript(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = engine::parseScript(text.str());
    // Status 2 marks bad input here as it does in parseOptions, and main passes it on unchanged.
    if (auto* error = std::get_if<engine::ScriptError>(&parsed)) {
        std::fprintf(stderr, "zembra: %s: %s\n", file.c_str(), error->describe().c_str());
        return 2;
    }
    engine::Script script = std::get<engine::Script>(std::move(parsed));
    // Only events aimed at a rectangle by name carry a target; an unknown name is reported with
    // its script line here, before a session begins.
    for (const engine::ScriptEvent& e : script.events) {
        if (!e.target.empty() && !GameApp::IsLayoutRect(e.target)) {
            std::fprintf(stderr, "zembra: %s: line %d: no layout rectangle named %s\n",
                         file.c_str(), e.line, e.target.c_str());
            return 2;
        }
    }
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    engine::setAppIdentity(GameIdentity());
    // Comes before the search for assets, so --help and --version answer on a machine that has
    // none.
    auto parsed = parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const Options options = std::get<Options>(parsed);
    // Without its assets the game would play without its skin: better not at all.
    if (const auto assets = engine::Paths::findAssets();
        const std::string* problem = std::get_if<std::string>(&assets)) {
        // Status 1 tells missing assets from a bad command line or script, which give 2.
        std::fprintf(stderr, "zembra: %s\n", problem->c_str());
        return 1;
    }

    std::optional<engine::Script> script;
    if (!options.script.empty()) {
        auto loaded = loadScript(options.script);
        if (const int* status = std::get_if<int>(&loaded)) {
            return *status;
        }
        script = std::get<engine::Script>(std::move(loaded));
    }
    // This test is also what makes *script valid in the headless branch below; a desktop session
    // may go without one.
    if (options.headless && !script) {
        std::fprintf(stderr, "zembra: --headless needs --script FILE\n");
        return 2;
    }

    // Built only once options, assets and script have passed, so a refused start constructs no
    // game. The messages above go to standard error, which leaves standard output to the trace.
    GameApp app(options, std::cout);
    return options.headless ? app.RunHeadless(*script) : app.RunDesktop(script);
}
