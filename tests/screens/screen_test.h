#pragma once
// A screen under test: a clean engine with a real GUI on a screen of a chosen size, and a probe
// skin in which every style draws a picture of its own name, so the draw list tells which style
// was drawn where.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/skin.h"
#include "screens/GUIRects.h"
#include "screens/Utilidades.h"
#include "support/engine_test.h"
#include "support/style_catalogue.h"

namespace screens_test {

// Every style the screens draw with, and the skin's defaults.
inline const std::vector<std::string_view>& Estilos() {
    static const std::vector<std::string_view> estilos = [] {
        std::vector<std::string_view> todos{"label", "box", "button", "slider", "slider_thumb"};
        todos.insert(todos.end(), testing_support::kTextStyles.begin(),
                     testing_support::kTextStyles.end());
        todos.insert(todos.end(), testing_support::kPictureStyles.begin(),
                     testing_support::kPictureStyles.end());
        return todos;
    }();
    return estilos;
}

inline std::shared_ptr<const engine::Skin> SkinDeSonda() {
    std::string texto;
    for (const std::string_view nome : Estilos()) {
        texto += std::string(nome) + " picture=" + std::string(nome) + "\n";
    }
    return std::make_shared<const engine::Skin>(engine::Skin::parse(texto, "probe skin"));
}

// A picture the last repaint drew, in canvas units of the layout.
struct Desenho {
    std::string estilo;
    engine::Rect rect;
    float alfa;
};

}  // namespace screens_test

class ScreenTest : public EngineTest {
protected:
    engine::Gui gui;
    std::shared_ptr<const engine::Skin> skin = screens_test::SkinDeSonda();

    ScreenTest() {
        engine.setGui(&gui);
        Utilidades::SetGUISkin(skin);
    }

    void TamanhoDaTela(int largura, int altura) {
        engine.setScreenSize(largura, altura);
        GUIRects::Recriar();
    }

    // What the last repaint drew, mapped back to canvas units.
    std::vector<screens_test::Desenho> Desenhos() const {
        const engine::Matrix4 inversa = glm::inverse(GUIRects::GetInstance().matrix);
        std::vector<screens_test::Desenho> desenhos;
        for (const engine::DrawCommand& c : gui.drawList().commands()) {
            if (const auto* p = std::get_if<engine::PictureCommand>(&c)) {
                const engine::Vector4 a = inversa * engine::Vector4(p->rect.x, p->rect.y, 0, 1);
                const engine::Vector4 b =
                    inversa *
                    engine::Vector4(p->rect.x + p->rect.width, p->rect.y + p->rect.height, 0, 1);
                desenhos.push_back({gui.drawList().pictureName(p->picture),
                                    {a.x, a.y, b.x - a.x, b.y - a.y},
                                    p->colour.a});
            }
        }
        return desenhos;
    }

    std::vector<std::string> EstilosDesenhados() const {
        std::vector<std::string> nomes;
        for (const auto& d : Desenhos()) {
            nomes.push_back(d.estilo);
        }
        return nomes;
    }

    // Where a style was drawn; the first drawing of it unless told otherwise.
    std::vector<engine::Rect> OndeFoi(std::string_view estilo) const {
        std::vector<engine::Rect> rects;
        for (const auto& d : Desenhos()) {
            if (d.estilo == estilo) {
                rects.push_back(d.rect);
            }
        }
        return rects;
    }

    bool Desenhou(std::string_view estilo) const { return !OndeFoi(estilo).empty(); }

    // A press and release at a canvas point, as one frame's input.
    static engine::FrameInput Clique(engine::Vector2 ponto) {
        const engine::Vector4 p =
            GUIRects::GetInstance().matrix * engine::Vector4(ponto.x, ponto.y, 0, 1);
        engine::FrameInput in;
        in.events.push_back({engine::InputEvent::Type::PointerDown, {p.x, p.y}});
        in.events.push_back({engine::InputEvent::Type::PointerUp, {p.x, p.y}});
        return in;
    }
    static engine::FrameInput Clique(engine::Rect rect) { return Clique(rect.center()); }
    void Clicar(engine::Rect rect) { frame(Clique(rect)); }
};

// Rectangles compared in canvas units after the round trip through the transform.
// A log line that begins so.
inline bool NoLog(std::string_view inicio) {
    for (const engine::LogLine& linha : engine::Log::lines()) {
        if (linha.text.rfind(inicio, 0) == 0) {
            return true;
        }
    }
    return false;
}

inline ::testing::AssertionResult MesmoRetangulo(const engine::Rect& a, const engine::Rect& b) {
    const float e = 0.01f;
    if (std::abs(a.x - b.x) < e && std::abs(a.y - b.y) < e && std::abs(a.width - b.width) < e &&
        std::abs(a.height - b.height) < e) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ") vs (" << b.x
           << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}
