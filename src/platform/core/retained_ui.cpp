/*
 * Clamps opacity and fill as they are set: 1.5 is stored as 1.
 */
#include "platform/core/retained_ui.h"

#include <algorithm>

namespace engine {

void CanvasGroup::setAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void FillImage::setFillAmount(float fill) {
    fill_ = std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace engine
