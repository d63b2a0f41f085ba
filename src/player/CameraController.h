#pragma once
// Holds the menu framing, swings into the play framing when enabled, then follows the character
// from behind at a fixed distance and height.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

class CameraController : public engine::Component {
public:
    engine::Ref<engine::Object> jogador;
    float distanciaFixa = 0;
    engine::Vector3 cameraMenuOffset{0, 0, 0};
    engine::Vector3 cameraMenuRot{0, 0, 0};
    engine::Quaternion rotFixa{1, 0, 0, 0};
    bool corrigiuCamera = false;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    engine::Task CorrigirCamera();
    engine::Vector3 PosicaoDeJogo() const;
};
