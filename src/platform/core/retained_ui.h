#pragma once
// The retained UI: a full-screen panel under a canvas group with an opacity, and an image drawn
// by fill amount (a loading bar). The renderer draws them over the 3D scene and under the GUI.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class CanvasGroup : public Component {
public:
    // Opacity, kept within [0, 1].
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    Vector4 colour{0, 0, 0, 1};  // the panel's colour; alpha multiplies its own

private:
    float alpha_ = 1;
};

class FillImage : public Component {
public:
    // Fill amount, kept within [0, 1]; filled from the left.
    float fillAmount() const { return fill_; }
    void setFillAmount(float fill);
    // Placement in fractions of the screen (x, y, width, height, top left origin).
    Rect area{0.2f, 0.8f, 0.6f, 0.04f};
    Vector4 colour{1, 0.85f, 0.2f, 1};
    Vector4 background{0, 0, 0, 0.4f};

private:
    float fill_ = 0;
};

}  // namespace engine
