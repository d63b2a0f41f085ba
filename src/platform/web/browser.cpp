#include "platform/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace engine::browser {

namespace {

// What the page's handlers leave for the frames, and the frames for the page, in the module's
// memory: read every frame, they would otherwise cost a call into JavaScript each.
struct Shared {
    // The latest reading (x, y, z) and, from the first on, 1.
    float motion[4] = {};
    // Set by the first tap on a phone, cleared once fullscreen is asked for.
    int fullscreenWanted = 0;
    // Module.zembraPage.frameWork.
    double frameWork[3] = {};
};
Shared shared;

// clang-format off
// A reading of the device's motion, in m/s² along the device's own axes, turned into gravity's
// pull along the screen's. Browsers report the reaction to gravity (a phone flat on its back
// reads +9.8 on z), iOS with the opposite sign to the standard.
EM_JS(void, js_start, (float* motion, int* fullscreenWanted, double* frameWork), {
    var state = Module.zembraPage = Module.zembraPage || {};
    Object.defineProperty(state, "frameWork", {
        get : function() {
            var at = frameWork >> 3;
            return [ HEAPF64[at], HEAPF64[at + 1], HEAPF64[at + 2] ];
        }
    });
    var iOS = /iPad|iPhone|iPod/.test(navigator.userAgent) ||
              (navigator.platform === "MacIntel" && navigator.maxTouchPoints > 1);
    window.addEventListener("devicemotion", function(e) {
        var a = e.accelerationIncludingGravity;
        if (!a || a.x === null) {
            return;
        }
        var sign = iOS ? 1 : -1;
        var x = sign * a.x / 9.80665, y = sign * a.y / 9.80665, z = sign * a.z / 9.80665;
        var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
        var r = angle * Math.PI / 180, c = Math.cos(r), s = Math.sin(r);
        var at = motion >> 2;
        HEAPF32[at] = x * c - y * s;
        HEAPF32[at + 1] = x * s + y * c;
        HEAPF32[at + 2] = z;
        HEAPF32[at + 3] = 1;
    });
    var phone = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    var first = function() {
        window.removeEventListener("touchend", first, true);
        window.removeEventListener("click", first, true);
        if (typeof DeviceMotionEvent !== "undefined" &&
            typeof DeviceMotionEvent.requestPermission === "function") {
            DeviceMotionEvent.requestPermission().then(
                function(answer) { _zembra_motion_answer(answer === "granted" ? 1 : 0); },
                function() { _zembra_motion_answer(0); });
        }
        if (typeof AL !== "undefined" && AL.contexts) {
            for (var id in AL.contexts) {
                var context = AL.contexts[id];
                if (context && context.audioCtx && context.audioCtx.state === "suspended") {
                    context.audioCtx.resume();
                }
            }
        }
        var wanted = phone && !Module.zembraNoFullscreen &&
                     !!document.documentElement.requestFullscreen;
        HEAP32[fullscreenWanted >> 2] = wanted ? 1 : 0;
    };
    window.addEventListener("touchend", first, true);
    window.addEventListener("click", first, true);
});

// Asking for fullscreen spends the tap's activation, which a link the tap opens in a new tab
// needs too: the request waits until the game has taken the tap, and for a later tap when the
// tap went to a link.
EM_JS(void, js_enterFullscreen, (int* wanted), {
    if (navigator.userActivation && !navigator.userActivation.isActive) {
        return;
    }
    HEAP32[wanted >> 2] = 0;
    document.documentElement.requestFullscreen({navigationUI : "hide"})
        .then(function() {
            if (screen.orientation && screen.orientation.lock) {
                return screen.orientation.lock("portrait");
            }
        })
        .catch(function() {});
});

// A line over the bottom of the canvas for a while, for what the game cannot say itself.
EM_JS(void, js_notice, (const char* text), {
    var notice = document.getElementById("zembra-notice");
    if (!notice) {
        // Built for the first notice and reused afterwards; with pointer-events:none, taps over it
        // still reach the canvas.
        notice = document.createElement("div");
        notice.id = "zembra-notice";
        notice.style.cssText = "position:fixed;left:5%;right:5%;bottom:4%;padding:10px 14px;" +
                               "border-radius:8px;background:rgba(0,0,0,0.72);color:#fff;" +
                               "font:15px/1.35 sans-serif;text-align:center;pointer-events:none;" +
                               "transition:opacity 1s";
        document.body.appendChild(notice);
    }
    notice.textContent = UTF8ToString(text);
    notice.style.opacity = "1";
    clearTimeout(Module.zembraPage.noticeTimer);
    Module.zembraPage.noticeTimer = setTimeout(function() { notice.style.opacity = "0"; }, 10000);
});

EM_JS(void, js_keepScreenOn, (int on), {
    var state = Module.zembraPage;
    if (!on) {
        if (state.wakeLock) {
            state.wakeLock.release().catch(function() {});
            state.wakeLock = null;
        }
        return;
    }
    if (navigator.wakeLock && !state.wakeLock) {
        navigator.wakeLock.request("screen")
            .then(function(lock) { state.wakeLock = lock; })
            .catch(function() {});
    }
});

EM_JS(void, js_onVisibility, (), {
    document.addEventListener("visibilitychange", function() {
        _zembra_visibility_changed(document.visibilityState === "hidden" ? 1 : 0);
    });
});

// syncfs(false) copies from memory to IndexedDB and finishes later. Requests made meanwhile only
// set a flag, so ten of them during one save lead to a single further save, which picks up all
// their changes.
EM_JS(void, js_saveFiles, (), {
    var state = Module.zembraPage;
    if (state.saving) {
        state.saveAgain = true;
        return;
    }
    state.saving = true;
    FS.syncfs(false, function(error) {
        state.saving = false;
        if (error) {
            console.warn("zembra: saving to IndexedDB failed: " + error);
        }
        if (state.saveAgain) {
            state.saveAgain = false;
            _zembra_save_files_again();
        }
    });
});

// Returns a copy on the C heap that the caller must free, or null when the key is absent. A bare
// "?trace" is present and gives an empty string.
EM_JS(char*, js_queryValue, (const char* key), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(key));
    return value === null ? 0 : allocateUTF8(value);
});
// clang-format on

void (*visibilityHandler)(bool, void*) = nullptr;
void* visibilityData = nullptr;

}  // namespace

void start() {
    js_start(shared.motion, &shared.fullscreenWanted, shared.frameWork);
}

void enterFullscreenIfAsked() {
    if (shared.fullscreenWanted) {
        js_enterFullscreen(&shared.fullscreenWanted);
    }
}

std::optional<Vector3> gravityPull() {
    if (shared.motion[3] == 0) {
        return std::nullopt;
    }
    return Vector3(shared.motion[0], shared.motion[1], shared.motion[2]);
}

void keepScreenOn(bool on) {
    js_keepScreenOn(on ? 1 : 0);
}

// One handler is held and every call adds a page listener, so this is to be called once. Nothing
// unregisters it: `data` has to stay valid for the page's life.
void onVisibility(void (*handler)(bool hidden, void* data), void* data) {
    visibilityHandler = handler;
    visibilityData = data;
    js_onVisibility();
}

void saveFiles() {
    js_saveFiles();
}

void countFrameWork(double seconds, double drawing) {
    shared.frameWork[0] += seconds;
    shared.frameWork[1] += 1;
    shared.frameWork[2] += drawing;
}

std::optional<std::string> queryValue(const std::string& key) {
    char* value = js_queryValue(key.c_str());
    if (!value) {
        return std::nullopt;
    }
    std::string text(value);
    std::free(value);
    return text;
}

}  // namespace engine::browser

// C linkage and KEEPALIVE export this under its plain name with a leading underscore, which is how
// the JavaScript above calls it.
extern "C" EMSCRIPTEN_KEEPALIVE void zembra_save_files_again() {
    engine::browser::saveFiles();
}

// Without the motion permission nothing else balances on a phone: the game still plays (menus,
// walking, the fall), and the player is told how to let tilting in.
extern "C" EMSCRIPTEN_KEEPALIVE void zembra_motion_answer(int granted) {
    if (granted) {
        engine::Log::info("web: motion access granted, tilting the phone balances");
        return;
    }
    engine::Log::error("web: motion access refused, tilting the phone cannot balance");
    engine::browser::js_notice(
        "Motion access was refused, so tilting the phone cannot balance. Allow motion and "
        "orientation access for this site in the browser's settings, then reload the page.");
}

extern "C" EMSCRIPTEN_KEEPALIVE void zembra_visibility_changed(int hidden) {
    if (engine::browser::visibilityHandler) {
        engine::browser::visibilityHandler(hidden != 0, engine::browser::visibilityData);
    }
}
