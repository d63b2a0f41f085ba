#pragma once
// Colours of the GUI: RGBA floats in [0, 1], multiplied component by component.
#include "platform/core/math.h"

namespace engine {

using Colour = Vector4;

inline constexpr Colour kWhite{1, 1, 1, 1};

}  // namespace engine
