// The first scene: the loading bar over the sky, and the ad pacing object that stays for the
// whole process.
#include "screens/Splash.h"
#include "ads/AnunciosHelper.h"
#include "dev/DevHelper.h"
#include "dev/ScreenshotHelper.h"
#include "platform/core/engine.h"
#include "platform/core/retained_ui.h"
#include "platform/render/camera.h"
#include "scenes/Cenas.h"

void CenaSplash(engine::Engine& e) {
    engine::Object& camera = e.createObject("Camera");
    camera.setEulerAngles({-10, 0, 0});
    camera.addComponent<engine::Camera>();

    engine::Object& fundo = e.createObject("Fundo");
    engine::CanvasGroup& ceu = fundo.addComponent<engine::CanvasGroup>();
    ceu.colour = {0.45f, 0.72f, 0.93f, 1};

    engine::Object& barra = e.createObject("Barra");
    engine::FillImage& imagem = barra.addComponent<engine::FillImage>();
    imagem.area = {0.25f, 0.82f, 0.5f, 0.035f};
    imagem.colour = {1.0f, 0.83f, 0.2f, 1};
    imagem.background = {1, 1, 1, 0.35f};

    engine::Object& splash = e.createObject("Splash");
    Splash& componente = splash.addComponent<Splash>();
    componente.barra = &imagem;

    e.createObject("AnunciosHelper").addComponent<AnunciosHelper>();

    engine::Object& dev = e.createObject("DevHelper");
    dev.addComponent<DevHelper>();
    dev.addComponent<ScreenshotHelper>();
}
