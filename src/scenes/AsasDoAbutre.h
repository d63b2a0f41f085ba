#pragma once
// The vulture's wing beat: turns its two wing objects up and down about their joints, mirror
// images of each other, in game time, so a paused game holds the wings still.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Object;
}  // namespace engine

class AsasDoAbutre : public engine::Component {
public:
    // The wings; at creation the children "asa.E" and "asa.D" are taken when these are unset.
    engine::Ref<engine::Object> asaEsquerda;
    engine::Ref<engine::Object> asaDireita;
    float amplitude = 28;  // degrees up and down from the rest angle
    float batidasPorSegundo = 1.6f;
    float elevacao = 8;  // rest angle of the wings above level, degrees

    void onCreate() override;
    void onFrame() override;

    // The wings' angle above level now, degrees.
    float Angulo() const;

private:
    float fase = 0;  // radians along the beat
};
