#pragma once
// The light and air of a scene: the sky's gradient and sun, the one directional light, and the
// distance fog that fades far things into the sky. The renderer uses the first active one; with
// none it uses these defaults.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

struct EnvironmentSettings {
    Vector3 zenith{0.42f, 0.62f, 0.90f};   // sky straight up
    Vector3 horizon{0.98f, 0.84f, 0.74f};  // sky at eye level
    Vector3 below{0.93f, 0.90f, 0.92f};    // the cloud floor far below
    // Towards the sun (normalised by the renderer).
    Vector3 sunDirection{-0.4f, 0.24f, 0.88f};
    Vector3 sunColour{0.66f, 0.60f, 0.50f};
    float sunSize = 0.035f;  // disc radius, radians
    // Light from the sky dome above and bounced from the clouds below.
    Vector3 skyLight{0.64f, 0.67f, 0.78f};
    Vector3 groundLight{0.66f, 0.56f, 0.58f};
    // Fog from this distance on, fully sky colour at fogEnd.
    float fogStart = 45;
    float fogEnd = 170;
};

class Environment : public Component {
public:
    EnvironmentSettings settings;
};

}  // namespace engine
