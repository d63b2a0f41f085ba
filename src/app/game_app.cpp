#include "app/game_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/trace.h"
#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/gui/gui.h"
#include "platform/headless/script_player.h"
#include "platform/physics/physics_world.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/social_service.h"
#include "platform/services/url_opener.h"
#include "scenes/Cenas.h"
#include "screens/GUIRects.h"

struct GameApp::Systems {
    engine::Gui gui;
};

GameApp::GameApp(const Options& o, std::ostream& trace) : options(o), traceOut(trace) {}

GameApp::~GameApp() = default;

bool GameApp::IsLayoutRect(const std::string& name) {
    const auto names = GUIRects::NomesDosRetangulos();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void GameApp::OpenSavedData() {
    if (!options.dataDir.empty()) {
        engine::Paths::setDataDir(options.dataDir);
    }
    const auto dir = engine::Paths::dataDir();
    engine::Log::setFile(dir / "zembra.log");
    if (!engine::settings().open(dir / "zembra.db")) {
        engine::Log::error("settings: playing without saved data; nothing will be kept");
    }
}

void GameApp::StartEngine() {
    engine = std::make_unique<engine::Engine>();
    engine->setScreenSize(options.width, options.height);
    engine->setPhysics(std::make_unique<engine::PhysicsWorld>());
    systems = std::make_unique<Systems>();
    engine->setGui(&systems->gui);
    engine::localSocial().setSignedOutOverride(options.signedOut);
    engine::AdSdk::setDisabled(options.noAds);
    RegistrarCenas();
    engine->loadScene(CENA_INICIAL);
}

void GameApp::Finish() {
    engine::settings().flush();
    engine.reset();
    systems.reset();
    engine::AudioDevice::close();
}

int GameApp::RunHeadless(const engine::Script& script) {
    engine::AudioDevice::useSilentDriver();
    engine::UrlOpener::setRecordOnly(true);
    OpenSavedData();
    engine::AudioDevice::open();
    if (options.seed) {
        engine::Random::seed(*options.seed);
    } else if (script.seed) {
        engine::Random::seed(*script.seed);
    }
    StartEngine();

    engine::ScriptPlayer player(
        script,
        [](engine::Vector2 canvas) {
            const engine::Vector4 p =
                GUIRects::GetInstance().matrix * engine::Vector4(canvas, 0, 1);
            return engine::Vector2(p.x, p.y);
        },
        [](const std::string& name) -> std::optional<engine::Vector2> {
            const auto r = GUIRects::Retangulo(name);
            if (!r) {
                return std::nullopt;
            }
            return r->center();
        });
    while (!engine->quitRequested()) {
        const double dt = player.nextFrameTime();
        const double end = engine->unscaledTime() + dt;
        if (end > script.endTime() + 1e-9) {
            break;
        }
        engine->runFrame(player.inputUntil(end), dt);
        if (options.trace) {
            traceOut << TraceLine(*engine) << '\n';
        }
    }
    traceOut.flush();
    Finish();
    return 0;
}

#ifndef ZEMBRA_DESKTOP
int GameApp::RunDesktop(const std::optional<engine::Script>&) {
    std::fprintf(stderr,
                 "zembra: this build has no desktop backend; use --headless --script FILE\n");
    return 2;
}
#endif
