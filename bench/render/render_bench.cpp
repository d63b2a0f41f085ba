// What one frame costs the renderer on Mesa's software rasterizer: the CPU time of the whole
// process per frame, finished with glFinish, for the sky, the meshes and the distance label of
// the overlay. The rasterizer works on this thread (LP_NUM_THREADS=0), so no helper thread spins
// on the clock.
//
// RunFrame is a frame as a run has it: the game scene's scenery pool (two copies of six kinds,
// the eight in use ahead of the walker, the rest passed behind the camera), two track pieces,
// the walker's 16 parts and the vulture, and the distance label counting the tenths walked.
// CrowdedFrame puts about 60 meshes in view at once. `kept:1` draws as a window on a software
// rasterizer under X11 does, keeping its picture and drawing again only where it changed;
// `kept:0` draws every frame whole, as GPUs, Wayland and the browser do.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/retained_ui.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/font_library.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer.h"
#include "scenes/Arte.h"
#include "scenes/Personagem.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kLine = 2.28f;

MalhaCompartilhada share(engine::Mesh mesh) {
    return std::make_shared<const engine::Mesh>(std::move(mesh));
}

engine::Object& walker(engine::Engine& e) {
    engine::Object& figure = e.createObject("Figura");
    figure.setPosition({0, kLine, 0.2f});
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        engine::Object* parent = a.pai.empty() ? &figure : figure.findChild(a.pai);
        engine::Object& joint = e.createObject(std::string(a.nome), parent);
        joint.setLocalPosition(a.posicao);
        joint.setLocalRotation(engine::quaternionFromEuler(a.rotacao));
    }
    VestirPersonagem(figure, CriarPecasDoPersonagem());
    return figure;
}

struct Kinds {
    std::vector<MalhaCompartilhada> scenery{
        share(MalhaDaNuvem(0)), share(MalhaDaNuvem(2)), share(MalhaDoBalao(0)),
        share(MalhaDaIlha()),   share(MalhaDaPipa()),   share(MalhaDoDirigivel()),
    };
    std::vector<MalhaCompartilhada> details{share(MalhaDaArvore()), share(MalhaDaBandeira()),
                                            share(MalhaDoPassaro())};
};

// One scenery object beside the line, as the run driver places them: alternating sides, 4 to 9
// units out, 10 units apart, heights from -5 to 5; an island shows one of its details.
void place(engine::Engine& e, const Kinds& kinds, int kind, int slot, float z) {
    const float side = slot % 2 == 0 ? -1.0f : 1.0f;
    engine::Object& o = e.createObject("cenario");
    o.setPosition(
        {side * (4.0f + static_cast<float>(slot % 6)), static_cast<float>((slot * 7) % 11) - 5, z});
    o.setEulerAngles({0, 37.0f * static_cast<float>(slot), 0});
    o.addComponent<engine::MeshRenderer>(kinds.scenery[kind]).material =
        kind <= 1 ? engine::Material::Soft : engine::Material::Matte;
    if (kind == 3) {
        e.createObject("detalhe", &o)
            .addComponent<engine::MeshRenderer>(kinds.details[slot % kinds.details.size()]);
    }
}

void runScenery(engine::Engine& e) {
    const Kinds kinds;
    for (int slot = 0; slot < 12; ++slot) {
        // Eight in use ahead, four passed and not yet taken again.
        const float z = slot < 8 ? 10.0f * static_cast<float>(slot + 1) : -8.0f - slot;
        place(e, kinds, slot % 6, slot, z);
    }
}

void crowdedScenery(engine::Engine& e) {
    const Kinds kinds;
    for (int slot = 0; slot < 36; ++slot) {
        place(e, kinds, slot % 6, slot, 8.0f + 2.5f * static_cast<float>(slot));
    }
}

void label(engine::DrawList& list, engine::FontLibrary& fonts, const std::string& text) {
    const int size = 48;
    engine::TextCommand run;
    run.pixelSize = size;
    run.colour = {1, 1, 1, 1};
    float x = 40;
    const engine::GlyphRef first = fonts.glyphFor(engine::FontWeight::Bold, U'0');
    run.face = first.face;
    list.beginText(run);
    for (const char c : text) {
        const engine::GlyphRef g = fonts.glyphFor(engine::FontWeight::Bold, char32_t(c));
        list.addGlyph({g.index, {x, 80}});
        x += fonts.advance(g, size);
    }
}

void renderFrames(benchmark::State& state, void (*scenery)(engine::Engine&)) {
    const bool kept = state.range(0) != 0;
    render_testing::OffscreenContext context(kWidth, kHeight);
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.error()).c_str());
        return;
    }
    engine::Engine e;
    e.setScreenSize(kWidth, kHeight);
    engine::Renderer renderer(e);
    renderer.setSkipUnchangedFrames(kept);
    renderer.keepPicture(kept);
    for (int i = 0; i < 2; ++i) {
        engine::Object& piece = e.createObject("Cenario");
        piece.setPosition({0, kLine, kComprimentoDaLinha * static_cast<float>(i)});
        piece.addComponent<engine::MeshRenderer>(share(MalhaDaLinha()));
    }
    engine::Object& figure = walker(e);
    scenery(e);
    engine::Object& vulture = e.createObject("Abutre");
    vulture.setPosition({-1.5f, 3.5f, 20});
    vulture.setEulerAngles({0, 180, 0});
    MontarAbutre(vulture, CriarPecasDoAbutre());
    engine::Object& fade = e.createObject("Fade");
    fade.addComponent<engine::CanvasGroup>().setAlpha(0);
    engine::Object& camera = e.createObject("Camera");
    camera.addComponent<engine::Camera>();
    camera.setEulerAngles({9, 0, 0});

    engine::FontLibrary fonts;
    engine::DrawList list;
    renderer.setGui(&list, &fonts);

    // The walker goes along the line, swaying as he balances, and the camera follows him, as in
    // a run.
    float z = 0;
    char distance[16];
    for (auto _ : state) {
        figure.setPosition({0, kLine, z});
        figure.setEulerAngles({0, 0, 4 * std::sin(z * 3)});
        camera.setPosition({0, 4, z - 5.6f});
        z = z > 30 ? 0 : z + 0.03f;
        std::snprintf(distance, sizeof distance, "%.1f m", static_cast<double>(z));
        list.clear();
        label(list, fonts, distance);
        renderer.beginFrame();
        renderer.endFrame();
        glFinish();
    }
    std::size_t meshes = 0;
    for (const auto& o : e.objects()) {
        meshes += o->getComponent<engine::MeshRenderer>() != nullptr;
    }
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["drawn"] = static_cast<double>(renderer.meshesDrawn());
}

void RunFrame(benchmark::State& state) {
    renderFrames(state, runScenery);
}

void CrowdedFrame(benchmark::State& state) {
    renderFrames(state, crowdedScenery);
}

// Whole frames and kept pictures, in process CPU time.
void wholeAndKept(benchmark::internal::Benchmark* b) {
    b->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
    b->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK(RunFrame)->Apply(wholeAndKept);
BENCHMARK(CrowdedFrame)->Apply(wholeAndKept);

BENCHMARK_MAIN();
