#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

#include "zembra/config.h"

std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options o;
    std::string size;
    unsigned long long seed = 0;
    CLI::App app{"zembra: keep your balance on an endless line high in the clouds."};
    app.set_version_flag("--version", std::string("zembra ") + config::kVersion);
    app.add_flag("--headless", o.headless,
                 "Run without a window or sound; time and input come from --script");
    app.add_option("--script", o.script,
                   "Play this script: one command a line (dt S, seed N, until T, at T touch N, "
                   "at T tilt X [Y Z], at T key NAME, at T click X Y|NAME, at T press/release/"
                   "drag X Y, at T background|foreground|quit); without `until` the run ends a "
                   "second after the last event")
        ->check(CLI::ExistingFile);
    app.add_option("--record", o.record, "Write this session as a script to FILE");
    app.add_flag("--trace", o.trace, "Print one JSON object per frame on standard output");
    app.add_option("--size", size, "Screen size in pixels, WxH (default 1280x720)");
    app.add_option("--data-dir", o.dataDir,
                   "Keep saved data and the log in DIR (default $XDG_DATA_HOME/zembra)");
    app.add_option("--seed", seed, "Seed of the random numbers");
    app.add_flag("--signed-out", o.signedOut, "Start signed out of the social service");
    app.add_flag("--no-ads", o.noAds, "Turn advertising off (every ad load fails)");
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    if (app.count("--seed")) {
        o.seed = seed;
    }
    if (!size.empty()) {
        std::smatch m;
        if (!std::regex_match(size, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
            std::fprintf(stderr, "zembra: --size wants WxH, for example 1280x720\n");
            return 2;
        }
        o.width = std::stoi(m[1]);
        o.height = std::stoi(m[2]);
        o.sizeGiven = true;
    }
    return o;
}
