/*
 * Runs the game headless from a script, in a desktop window or in the browser. Each way opens the
 * saved data first, then seeds the random numbers, then calls StartEngine, which builds the
 * engine, physics, GUI and social service and loads the first scene. From then on frames drive
 * everything: input goes in, the engine advances, and the trace and finished replays are written
 * from the engine's state afterwards. Finish takes it all down in an order set by who refers to
 * whom. Positions pass between canvas units and pixels through the one matrix held by GUIRects.
 */
#include "app/game_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/run_recorder.h"
#include "app/trace.h"
#include "game/GameManager.h"
#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/gui/gui.h"
#include "platform/headless/script_player.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/online_social.h"
#include "platform/services/social_service.h"
#include "platform/services/url_opener.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/desktop/desktop_backend.h"
#endif
#include "scenes/Cenas.h"
#include "screens/GUIRects.h"
#include "social/ConquistasManager.h"
#include "social/PlacaresManager.h"
#include "zembra/build_id.h"
#include "zembra/config.h"

namespace {

// Scripts and recordings speak in units of the virtual canvas; the screen is in pixels.
engine::Vector2 ParaATela(engine::Vector2 canvas) {
    // The 1 in the last place lets the matrix's translation apply; with 0 only its scale would,
    // and an offset canvas would be missed.
    const engine::Vector4 p = GUIRects::GetInstance().matrix * engine::Vector4(canvas, 0, 1);
    return {p.x, p.y};
}

// The centre is in canvas units, and an unknown name gives nullopt instead of a made-up point.
std::optional<engine::Vector2> CentroDoRetangulo(const std::string& nome) {
    const auto r = GUIRects::Retangulo(nome);
    if (!r) {
        return std::nullopt;
    }
    return r->center();
}

// The inverse is worked out at each call, so a layout rebuilt after a resize is followed at once.
engine::Vector2 ParaOCanvas(engine::Vector2 tela) {
    const engine::Vector4 p =
        glm::inverse(GUIRects::GetInstance().matrix) * engine::Vector4(tela, 0, 1);
    return {p.x, p.y};
}

}  // namespace

// The engine keeps a plain pointer to this GUI, so a Systems must outlive the engine it was given
// to.
struct GameApp::Systems {
    engine::Gui gui;
#ifdef __EMSCRIPTEN__
    // The browser's main loop never hands control back: the backend and renderer live here.
    std::unique_ptr<engine::WebBackend> web;
    std::unique_ptr<engine::Renderer> renderer;
#endif
};

GameApp::GameApp(const Options& o, std::ostream& traceOut) : options(o), trace(traceOut) {}

// Defaulted here, where Systems is a complete type, because destroying its owner needs the full
// definition.
GameApp::~GameApp() = default;

bool GameApp::IsLayoutRect(const std::string& name) {
    const auto names = GUIRects::NomesDosRetangulos();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<engine::Vector2> GameApp::LayoutRectCentreOnScreen(const std::string& name) {
    const auto centre = CentroDoRetangulo(name);
    if (!centre) {
        return std::nullopt;
    }
    return ParaATela(*centre);
}

// The data directory must be set before the log and database paths are asked for, as both are
// derived from it. A memory-only session returns before any of that and so sets no log file. A
// database that fails to open is logged and play goes on.
void GameApp::OpenSavedData() {
    if (options.memoryOnly) {
        engine::settings().openInMemory();
        return;
    }
    if (!options.dataDir.empty()) {
        engine::Paths::setDataDir(options.dataDir);
    }
    engine::Log::setFile(engine::Paths::logDir() / "zembra.log");
    const auto dir = engine::Paths::dataDir();
    if (!engine::settings().open(dir / "zembra.db")) {
        engine::Log::error("settings: playing without saved data; nothing will be kept");
    }
}

// Needs the settings open already, since it reads and writes them. The script may be null; one
// without a start state begins at the initial scene like an ordinary game.
void GameApp::StartEngine(const engine::Script* script) {
    engine = std::make_unique<engine::Engine>();
    const auto* start = script && script->start ? &*script->start : nullptr;
    // The script's own screen size counts only when it resumes from a start state and no size was
    // given in the options.
    if (start && script->screen && !options.sizeGiven) {
        engine->setScreenSize(script->screen->first, script->screen->second);
    } else {
        engine->setScreenSize(options.width, options.height);
    }
    engine->setPhysics(std::make_unique<engine::PhysicsWorld>());
    systems = std::make_unique<Systems>();
    systems->gui.setDrawing(!options.unseen && !options.headless);
    engine->setGui(&systems->gui);
    // A server given in the options wins over the saved one; if both are empty, no online service
    // is created.
    const std::string server = !options.server.empty()
                                   ? options.server
                                   : engine::settings().getString("online_server", "");
    // The online service needs the recorder too, even when run recording was not asked for: its
    // evidence is the recorder's replay.
    if (options.recordRuns || !server.empty()) {
        recorder = std::make_unique<RunRecorder>(*engine, ParaOCanvas);
    }
    engine::localSocial().setSignedOutOverride(options.signedOut);
    if (!options.playerName.empty()) {
        engine::settings().setString("online_name", options.playerName);
    }
    if (!server.empty()) {
        online = std::make_unique<engine::OnlineSocial>(*engine, server,
                                                        [this] { return EvidenciaDaPartida(); });
        engine::useSocialService(online.get());
    }
    engine::AdSdk::setDisabled(options.noAds);
    // The social service's views name the leaderboard and the achievements from the start.
    PlacaresManager::GetInstance();
    ConquistasManager::GetInstance();
    RegistrarCenas();
    if (!start) {
        engine->loadScene(CENA_INICIAL);
        return;
    }
    // State and clock are restored before the scene is loaded, so that the scene starts from the
    // resumed values and not from a fresh run's.
    AplicarEstadoDaPartida(script->state);
    engine->setClock({start->unscaledTime, start->gameTime, start->physicsAccumulator,
                      static_cast<float>(start->timeScale)});
    engine->loadScene(start->scene);
}

// The social service is unhooked before it is destroyed, and goes first because its callback reads
// the recorder and the engine. The recorder refers to the engine and the engine to the GUI in
// Systems, so they are released in that order.
void GameApp::Finish() {
    if (online) {
        engine::useSocialService(nullptr);
        online.reset();
    }
    engine::settings().flush();
    recorder.reset();
    engine.reset();
    systems.reset();
    engine::AudioDevice::close();
}

// Gives nullopt unless there is a recorder, a current game with a player, and a replay to hand
// over. The distance is read at the moment of the call, so it must be asked for while that run's
// scene still exists.
std::optional<engine::RunEvidence> GameApp::EvidenciaDaPartida() const {
    const GameManager* gm = GameManager::GetInstance();
    if (!recorder || !gm || !gm->playerStatus) {
        return std::nullopt;
    }
    const auto replay = recorder->FinishReplay();
    if (!replay) {
        return std::nullopt;
    }
    return engine::RunEvidence{config::kBuild, *replay, gm->playerStatus->distanciaPercorrida};
}

// Called after every frame, yet writes a run once: the recorder's run count is compared with the
// last one handled, and a finished run stays finished for many frames.
void GameApp::SaveFinishedRun() {
    const GameManager* gm = GameManager::GetInstance();
    if (options.replaysDir.empty() || !recorder || !gm || !gm->FoiFimDeJogo() ||
        !gm->playerStatus || recorder->Runs() == lastRunSaved) {
        return;
    }
    // Marked before the replay is fetched, so a run without one is not tried again on each
    // following frame.
    lastRunSaved = recorder->Runs();
    const auto replay = recorder->FinishReplay();
    if (!replay) {
        return;
    }
    // The error code keeps this from throwing; a directory that could not be made shows up as a
    // failed write below.
    std::error_code error;
    std::filesystem::create_directories(options.replaysDir, error);
    // The number counts files, not runs, so a run without a replay leaves no gap. An existing file
    // of the same name is overwritten.
    const auto path = std::filesystem::path(options.replaysDir) /
                      ("run-" + std::to_string(++runsSaved) + ".json");
    std::ofstream out(path, std::ios::trunc);
    // Written as one line; invalid UTF-8 is replaced, where the default handler would throw.
    out << nlohmann::json{{"build", config::kBuild},
                          {"replay", *replay},
                          {"distance", static_cast<double>(gm->playerStatus->distanciaPercorrida)}}
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
    if (!out) {
        engine::Log::error("replays: cannot write " + path.string());
    }
}

int GameApp::RunHeadless(const engine::Script& script) {
    engine::AudioDevice::useNoDevice();
    engine::UrlOpener::setRecordOnly(true);
    OpenSavedData();
    // The option's seed wins over the script's. It must be set before StartEngine, which loads the
    // first scene.
    if (options.seed) {
        engine::Random::seed(*options.seed);
    } else if (script.seed) {
        engine::Random::seed(*script.seed);
    }
    StartEngine(&script);

    engine::ScriptPlayer player(script, ParaATela, CentroDoRetangulo);
    while (!engine->quitRequested()) {
        const double dt = player.nextFrameTime();
        // A frame runs only if it ends within the script. With frames of 1/60 s and an end at 0.05
        // s, three run and the fourth, ending near 0.067, does not. The 1e-9 keeps the third when
        // rounding puts its end a hair past 0.05.
        const double end = engine->unscaledTime() + dt;
        if (end > script.endTime() + 1e-9) {
            break;
        }
        engine->runFrame(player.inputUntil(end), dt);
        if (options.trace) {
            // A few hundred lines a write: a headless run that stops short makes the same lines
            // again from its script.
            trace.Write(*engine);
        }
        SaveFinishedRun();
        if (stopCheck && stopCheck()) {
            break;
        }
    }
    trace.Flush();
    Finish();
    return 0;
}

#ifndef __EMSCRIPTEN__
// Without a display it returns before anything is opened, so there is nothing for Finish to
// release; later failures must go through Finish.
int GameApp::RunDesktop(const std::optional<engine::Script>& script) {
    if (const auto missing = engine::DesktopWindow::missingDisplay()) {
        std::fprintf(stderr,
                     "zembra: no display to show the game on (%s); run it under xvfb-run -a "
                     "zembra, or without a window: zembra --headless --script FILE\n",
                     missing->c_str());
        return 1;
    }
    OpenSavedData();
    engine::AudioDevice::open();
    engine::UrlOpener::setRecordOnly(false);
    // Kept in a variable because the session recorder needs the same seed, even when it was drawn
    // at random.
    const unsigned long long seed =
        options.seed ? *options.seed
                     : (script && script->seed ? *script->seed : std::random_device{}());
    engine::Random::seed(seed);
    StartEngine(script ? &*script : nullptr);

    engine::WindowOptions janela;
    janela.title = "zembra";
    janela.width = options.width;
    janela.height = options.height;
    janela.fullscreen = options.fullscreen;
    janela.appId = config::kPackageId;
    auto backend = engine::DesktopBackend::open(*engine, janela);
    if (!backend) {
        std::fprintf(stderr,
                     "zembra: no window could be opened (see the log); "
                     "try --headless --script FILE\n");
        Finish();
        return 1;
    }
    auto renderer = std::make_unique<engine::Renderer>(*engine);
    renderer->setGui(&systems->gui.drawList(), &systems->gui.fonts());
    renderer->installScreenCapture();
    // A window keeps its picture between presents, so a frame that changes nothing is skipped.
    renderer->setSkipUnchangedFrames(true);
    backend->setRenderer(renderer.get());
    // A resized window lays the screens out anew for its new shape.
    backend->setResizeHandler([](int, int) { GUIRects::Recriar(); });

    std::unique_ptr<engine::ScriptRecorder> sessionRecorder;
    if (!options.record.empty()) {
        sessionRecorder =
            std::make_unique<engine::ScriptRecorder>(options.record, ParaOCanvas, seed);
        backend->setRecorder(sessionRecorder.get());
    }
    std::optional<engine::ScriptPlayer> player;
    if (script) {
        player.emplace(*script, ParaATela, CentroDoRetangulo);
        // The handler holds a reference to the local player, which therefore has to live until the
        // backend is gone.
        backend->setInputSource([&player](double fim) { return player->inputUntil(fim); });
    }
    backend->setFrameHandler([&] {
        SaveFinishedRun();
        if (options.trace) {
            // Out every frame: a window's play is not made again, so a crash keeps every line.
            trace.Write(*engine);
            trace.Flush();
        }
        if (player && player->finished(engine->unscaledTime())) {
            engine->quit();
        }
    });
    backend->run();

    if (sessionRecorder) {
        sessionRecorder->finish();
    }
    // The renderer is detached before it is destroyed, so the backend never holds a dangling
    // pointer. Both go before Finish, which destroys the engine and GUI they use.
    backend->setRenderer(nullptr);
    renderer.reset();
    backend.reset();
    Finish();
    return 0;
}
#else
int GameApp::RunWeb() {
    // This may set a log file, so the call that clears it has to come after.
    OpenSavedData();
    // The browser's console has the log; a log file in IndexedDB would only grow.
    engine::Log::setFile({});
    engine::AudioDevice::open();
    engine::UrlOpener::setRecordOnly(false);
    engine::Random::seed(options.seed ? *options.seed : std::random_device{}());
    StartEngine(nullptr);

    systems->web = engine::WebBackend::open(*engine);
    if (!systems->web) {
        std::fprintf(stderr, "zembra: this browser cannot show the game (no WebGL 2)\n");
        Finish();
        return 1;
    }
    systems->renderer = std::make_unique<engine::Renderer>(*engine);
    systems->renderer->setGui(&systems->gui.drawList(), &systems->gui.fonts());
    systems->web->setRenderer(systems->renderer.get());
    systems->web->setResizeHandler([](int, int) { GUIRects::Recriar(); });
    // Captures only the object, not locals, unlike the desktop handler.
    systems->web->setFrameHandler([this] {
        if (options.trace && !tracePaused) {
            trace.Write(*engine);
            trace.Flush();
        }
    });
    systems->web->run();
}

double GameApp::FramesBackToBack(int count) {
    return systems->web ? systems->web->framesBackToBack(count) : 0;
}
#endif
