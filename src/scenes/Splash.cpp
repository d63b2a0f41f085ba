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
#include "scenes/LogoDoSplash.h"
#include "scenes/Recursos.h"

void CenaSplash(engine::Engine& e) {
    engine::Object& camera = e.createObject("Camera");
    camera.setEulerAngles({-10, 0, 0});
    camera.addComponent<engine::Camera>();

    // The skin's colours: the buttons' orange filling a dark, warm track under a framed rim.
    engine::Object& barra = e.createObject("Barra");
    engine::FillImage& imagem = barra.addComponent<engine::FillImage>();
    imagem.area = {0.3f, 0.8f, 0.4f, 0.03f};
    imagem.colour = {0.97f, 0.62f, 0.13f, 1};
    imagem.background = {0.29f, 0.17f, 0.03f, 0.45f};
    LogoDoSplash& logo = barra.addComponent<LogoDoSplash>();
    logo.skin = SkinDoJogo();
    logo.barra = &imagem;

    engine::Object& splash = e.createObject("Splash");
    Splash& componente = splash.addComponent<Splash>();
    componente.barra = &imagem;

    e.createObject("AnunciosHelper").addComponent<AnunciosHelper>();

    engine::Object& dev = e.createObject("DevHelper");
    dev.addComponent<DevHelper>();
    dev.addComponent<ScreenshotHelper>();
}
