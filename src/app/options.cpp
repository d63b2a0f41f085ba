/*
 * Turns the command line into an Options value, or into an exit status when there is nothing to
 * run. CLI11 writes most values straight into the struct as it parses; the size and the seed land
 * in locals first, because one needs splitting and the other must tell absent from zero. The steps
 * that depend on what was given come after the parse, when the values are final.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

#include "zembra/build_id.h"
#include "zembra/config.h"

namespace {

// Goes to app.footer, which puts it after the options in the --help text. The raw string keeps its
// own line breaks and columns, so the alignment here is part of the text.
constexpr const char* kFooter = R"(KEYS
  Up, Space, mouse button, gamepad A     hold to walk during a run
  Left, Right, gamepad d-pad or stick    lean during a run
  Tab, arrows, gamepad d-pad or stick    move the focus in the screens
  Return, Space, gamepad A or Start      press the focused button (in the menu: play)
  Escape, gamepad B or Back              back: pause, close, leave; in the menu, quit
  F11, Alt+Enter                         window or fullscreen, kept for the next start
  P                                      save a screenshot into the data folder

FILES
  $XDG_DATA_HOME/zembra/zembra.db     saved data (default ~/.local/share/zembra)
  $XDG_STATE_HOME/zembra/zembra.log   the log (default ~/.local/state/zembra)

ENVIRONMENT
  XDG_DATA_HOME, XDG_STATE_HOME, HOME   where the files go (relative XDG paths are ignored)
  LANGUAGE, LC_ALL, LC_MESSAGES, LANG   the language on the first start: the first of the
                                        game's seven in LANGUAGE (a colon list), else the
                                        first of the others that is set and not empty
  LC_ALL, LC_NUMERIC, LANG              how numbers are shown
  ZEMBRA_ASSETS                         a folder of assets instead of the installed ones
  ZEMBRA_IIO_DEVICE                     the accelerometer to tilt with (iio:deviceN or name)
  ZEMBRA_SYSFS                          where sysfs is mounted, if not at /sys
  DISPLAY, WAYLAND_DISPLAY              the display; without one, use --headless or xvfb-run
  SDL_VIDEODRIVER, SDL_AUDIODRIVER      a video or audio driver for SDL (offscreen, dummy)
  ALSOFT_DRIVERS                        OpenAL's drivers (null: no sound card)

See zembra(6) for more.)";

}  // namespace

std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options o;
    std::string size;
    unsigned long long seed = 0;
    CLI::App app{"zembra: keep your balance on an endless line high in the clouds."};
    app.set_version_flag("--version", std::string("zembra ") + config::kBuild);
    app.add_flag("--headless", o.headless,
                 "Run without a window or sound; time and input come from --script");
    // The file must exist when the line is parsed, so a wrong path ends like any other parse
    // error. The emptied description keeps the validator's own wording out of the help line.
    app.add_option("--script", o.script,
                   "Play this script: one command a line (dt S, seed N, until T, at T touch N, "
                   "at T tilt X [Y Z], at T key NAME, at T click X Y|NAME, at T press/release/"
                   "drag X Y, at T background|foreground|quit); without `until` the run ends a "
                   "second after the last event")
        ->check(CLI::ExistingFile.description(""))
        ->type_name("FILE");
    // An output file, so unlike --script it is not required to exist.
    app.add_option("--record", o.record, "Write this session as a script to FILE")
        ->type_name("FILE");
    app.add_flag("--trace", o.trace, "Print one JSON object per frame on standard output");
    app.add_option("--size", size, "Screen size in pixels (default 1280x720)")->type_name("WxH");
    app.add_option("--data-dir", o.dataDir,
                   "Keep saved data and the log in DIR (default: see FILES)")
        ->type_name("DIR");
    app.add_option("--seed", seed, "Seed of the random numbers")->type_name("N");
    app.add_flag("--signed-out", o.signedOut, "Start signed out of the social service");
    app.add_flag("--no-ads", o.noAds, "Turn advertising off (every ad load fails)");
    app.add_flag("--fullscreen", o.fullscreen,
                 "Start in fullscreen (F11 or Alt+Enter switch, and the game keeps the choice)");
    app.add_option("--server", o.server,
                   "Post each run with its replay to this zembra-server and show its "
                   "leaderboard (also the stored setting online_server)")
        ->type_name("URL");
    app.add_option("--player-name", o.playerName,
                   "Your name on the leaderboard server, kept for later sessions (1 to 24 "
                   "characters)")
        ->type_name("NAME");
    app.add_option("--replays", o.replaysDir,
                   "Write each run's replay to DIR as run-N.json, the body zembra-server takes")
        ->type_name("DIR");
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version too; exit prints the text and returns 0 for those.
        // Its error codes, such as 105 for a script file that does not exist, all become 2.
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    // A replay can only be written for a recorded run, so naming a folder turns recording on.
    o.recordRuns = o.recordRuns || !o.replaysDir.empty();
    // Asks whether the option appeared, not whether the value is nonzero: --seed 0 is a real seed,
    // while no --seed leaves o.seed empty.
    if (app.count("--seed")) {
        o.seed = seed;
    }
    if (!size.empty()) {
        std::smatch m;
        // The whole text must match: 1280x720 gives 1280 and 720, while 8x600 or 1280x720px is
        // refused. At most five digits keep the largest value, 99999, within what stoi can return.
        if (!std::regex_match(size, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
            std::fprintf(stderr, "zembra: --size wants WxH, for example 1280x720\n");
            return 2;
        }
        o.width = std::stoi(m[1]);
        o.height = std::stoi(m[2]);
        // Tells an explicit 1280x720 from the same default.
        o.sizeGiven = true;
    }
    return o;
}
