#pragma once
// A red ring around the oncoming vulture from the moment it appears, so that the player sees
// which side it comes on while it is still a speck; it fades as the vulture comes near enough
// to read by itself, and shows only while it flies towards the walker.
#include "game/GameManager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"

class AlertaDoAbutre : public engine::Component {
public:
    engine::Ref<GameManager> gm;
    engine::Ref<engine::Camera> camera;
    // Distances from the camera between which the ring fades out, scene units.
    float pertoSome = 12;
    float longeInteiro = 20;

    // How strongly the ring shows now, 0 to 1.
    float Opacidade() const;

    void onFrame() override;
    void onGui() override;

private:
    float fase = 0;  // seconds of game time, for the ring's beat
};
