/*
 * Runs a piece of GUI code once per input event and once more without an event, then lets a test
 * read the draw list. The passes of a test share one gui, so a press or a focus from one frame is
 * still there in the next.
 */
#pragma once
// A GUI driven pass by pass as the engine drives it: one pass per input event, then the repaint.
#include <functional>
#include <initializer_list>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gui/gui.h"
#include "support/engine_test.h"

class GuiTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    using Event = engine::InputEvent;

    engine::Gui gui;

    static Event press(float x, float y) { return {Event::Type::PointerDown, {x, y}}; }
    static Event release(float x, float y) { return {Event::Type::PointerUp, {x, y}}; }
    static Event drag(float x, float y) { return {Event::Type::PointerDrag, {x, y}}; }

    void pass(const Event* event, const std::function<void()>& ui) {
        gui.beginPass(event);
        ui();
        gui.endPass();
    }
    void frame(std::initializer_list<Event> events, const std::function<void()>& ui) {
        for (const Event& e : events) {
            pass(&e, ui);
        }
        pass(nullptr, ui);
    }

    const engine::DrawList& drawn() const { return gui.drawList(); }

    // Copies the commands of one type in drawing order, so the result outlives the next repaint.
    template <class Command>
    std::vector<Command> commandsOf() const {
        std::vector<Command> out;
        for (const engine::DrawCommand& c : drawn().commands()) {
            if (const auto* command = std::get_if<Command>(&c)) {
                out.push_back(*command);
            }
        }
        return out;
    }

    // The offset is added after scaling, so it counts in screen pixels: y 100 at 1.35 with offset
    // 96 lands on 231.
    static engine::Matrix4 scaled(float x, float y, engine::Vector2 offset = {0, 0}) {
        return glm::scale(glm::translate(engine::Matrix4(1.0f), {offset.x, offset.y, 0}),
                          {x, y, 1});
    }
};
