#pragma once
// Renderer tests draw with a real GL 3.3 core context on Mesa's software renderer through SDL's
// offscreen driver: no display needed. Each test gets a fresh engine, context and renderer, and
// a watchdog ends the process if a test hangs in the driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer.h"
#include "support/engine_test.h"
#include "support/watchdog.h"

namespace render_testing {

inline float colourDistance(engine::Vector4 a, engine::Vector4 b) {
    return glm::length(engine::Vector3(a) - engine::Vector3(b));
}

}  // namespace render_testing

// A small screen, a camera at (0, 0, -6) looking along +z at the origin, and a renderer.
class RenderTest : public EngineTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    testing_support::Watchdog watchdog{std::chrono::seconds(60), "the GL test"};
    render_testing::OffscreenContext context{kWidth, kHeight};
    std::unique_ptr<engine::Renderer> renderer;
    engine::Object* camera = nullptr;

    void SetUp() override {
        ASSERT_TRUE(context.ok()) << context.error();
        engine.setScreenSize(kWidth, kHeight);
        renderer = std::make_unique<engine::Renderer>(engine);
        ASSERT_TRUE(renderer->ok());
        camera = &engine.createObject("camera");
        camera->setPosition({0, 0, -6});
        camera->addComponent<engine::Camera>();
    }
    void TearDown() override { renderer.reset(); }

    static std::shared_ptr<const engine::Mesh> box(engine::Vector3 colour,
                                                   engine::Vector3 size = {2, 2, 2}) {
        engine::MeshBuilder b;
        b.setColour(colour);
        b.addBox({0, 0, 0}, size);
        return std::make_shared<const engine::Mesh>(b.build());
    }
    engine::Object& addBox(engine::Vector3 position, engine::Vector3 colour,
                           engine::Vector3 size = {2, 2, 2}) {
        engine::Object& o = engine.createObject("box");
        o.setPosition(position);
        o.addComponent<engine::MeshRenderer>(box(colour, size));
        return o;
    }
    engine::Image render() { return renderer->renderImage(1); }
    engine::Vector4 centre(const engine::Image& image) const {
        return image.pixel(image.width / 2, image.height / 2);
    }
};
