#pragma once
// The eye of the scene: its object's pose is the camera pose, looking along the object's +z with
// +y up and +x to the right of the picture.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;

    Matrix4 view() const;
    Matrix4 projection(float aspect) const;
};

}  // namespace engine
