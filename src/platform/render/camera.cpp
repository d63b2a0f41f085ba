#include "platform/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/object.h"

namespace engine {

Matrix4 Camera::view() const {
    // The scene's frame is left-handed (x right, y up, z forward); GL looks down -z.
    const Matrix4 flip = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1));
    return flip * glm::inverse(object().worldMatrix());
}

Matrix4 Camera::projection(float aspect) const {
    const float nearPlane = std::max(nearClip, 1e-4f);
    const float farPlane = std::max(farClip, nearPlane * 2);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)),
                            std::max(aspect, 1e-4f), nearPlane, farPlane);
}

}  // namespace engine
