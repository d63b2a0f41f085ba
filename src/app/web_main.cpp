// zembra in the browser: the page's query chooses the test hooks (?trace=1 prints every frame's
// trace line and installs Module.zembraTest for a test driver; ?seed=N seeds the random numbers;
// ?ads=0 shows no ads, as --no-ads does; ?server=URL posts the runs to that leaderboard server, as
// --server does; without it the stored setting online_server chooses);
// the saved data is the IndexedDB folder the page mounted at /data.
#include <emscripten.h>

#include <malloc.h>
#include <sqlite3.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "app/game_app.h"
#include "app/identity.h"
#include "platform/core/settings.h"
#include "platform/web/browser.h"

namespace {

// clang-format off
// Module.zembraTest.point("btJogar") gives [x, y] in CSS pixels, or null;
// Module.zembraTest.setting("pix") gives the stored text, or null.
EM_JS(void, installTestHooks, (), {
    var call = function(fn, name) {
        var text = allocateUTF8(name);
        var out = _malloc(8);
        var found = fn(text, out);
        var result = found ? [HEAPF32[out >> 2], HEAPF32[(out >> 2) + 1]] : null;
        _free(out);
        _free(text);
        return result;
    };
    Module.zembraTest = {
        point: function(name) {
            var p = call(_zembra_test_layout_point, name);
            return p && [p[0] / window.devicePixelRatio, p[1] / window.devicePixelRatio];
        },
        heapUsed: function() {
            return _zembra_test_heap_used();
        },
        sqliteUsed: function() {
            return _zembra_test_sqlite_used();
        },
        framesBackToBack: function(count) {
            return _zembra_test_frames_back_to_back(count);
        },
        pauseTrace: function(paused) {
            _zembra_test_pause_trace(paused ? 1 : 0);
        },
        setting: function(name) {
            var text = allocateUTF8(name);
            var value = _zembra_test_setting(text);
            _free(text);
            if (!value) {
                return null;
            }
            var result = UTF8ToString(value);
            _free(value);
            return result;
        }
    };
});
// clang-format on

GameApp* app = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int zembra_test_layout_point(const char* name, float* xy) {
    const auto point = GameApp::LayoutRectCentreOnScreen(name);
    if (!point) {
        return 0;
    }
    xy[0] = point->x;
    xy[1] = point->y;
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE char* zembra_test_setting(const char* key) {
    if (!engine::settings().hasKey(key)) {
        return nullptr;
    }
    const std::string value = engine::settings().getString(key);
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    std::copy(value.c_str(), value.c_str() + value.size() + 1, copy);
    return copy;
}

// Bytes of the heap in use, for the measurement of memory over many runs.
extern "C" EMSCRIPTEN_KEEPALIVE double zembra_test_heap_used() {
    return static_cast<double>(mallinfo().uordblks);
}

// Bytes of it SQLite holds (its page cache among them), to tell its growth from the game's.
extern "C" EMSCRIPTEN_KEEPALIVE double zembra_test_sqlite_used() {
    return static_cast<double>(sqlite3_memory_used());
}

// Milliseconds of the game's next `count` frames run at once without drawing, for the measurement
// beside the native benchmark's back-to-back headless frames.
extern "C" EMSCRIPTEN_KEEPALIVE double zembra_test_frames_back_to_back(int count) {
    return app ? app->FramesBackToBack(count) : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void zembra_test_pause_trace(int paused) {
    if (app) {
        app->PauseTrace(paused != 0);
    }
}

int main() {
    engine::setAppIdentity(GameIdentity());
    Options options;
    options.dataDir = "/data";
    options.trace = engine::browser::queryValue("trace") == "1";
    options.noAds = engine::browser::queryValue("ads") == "0";
    options.server = engine::browser::queryValue("server").value_or("");
    if (const auto seed = engine::browser::queryValue("seed")) {
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(seed->data(), seed->data() + seed->size(), value);
        if (error == std::errc() && end == seed->data() + seed->size()) {
            options.seed = value;
        }
    }
    if (options.trace) {
        installTestHooks();
    }
    // Lives for the page: the browser's main loop never returns here.
    app = new GameApp(options, std::cout);
    return app->RunWeb();
}
