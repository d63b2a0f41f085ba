#include "platform/animation/animation_state.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationState::AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
    : name_(std::move(name)), clip_(std::move(clip)) {
    if (clip_ && clip_->blend() == AnimationClip::Blend::Additive) {
        layer_ = 1;
    }
}

void AnimationState::setWeight(float weight) {
    weight_ = weight;
    fading_ = false;
}

void AnimationState::setTime(float time) {
    const float length = this->length();
    if (length <= 0) {
        time_ = 0;
        return;
    }
    if (clip_->wrap() == AnimationClip::Wrap::Loop) {
        time = std::fmod(time, length);
        if (time < 0) {
            time += length;
        }
        // fmod of a hair below a whole cycle can round up to the length itself.
        time_ = time >= length ? 0.0f : time;
    } else {
        time_ = std::clamp(time, 0.0f, length);
    }
}

float AnimationState::normalizedTime() const {
    const float length = this->length();
    return length > 0 ? time_ / length : 0.0f;
}

void AnimationState::setNormalizedTime(float t) {
    setTime(t * length());
}

void AnimationState::fadeTo(float target, float fadeLength, bool stopWhenFadedOut) {
    stopWhenFadedOut_ = stopWhenFadedOut;
    if (fadeLength <= 0 || weight_ == target) {
        weight_ = target;
        fading_ = false;
        if (stopWhenFadedOut_ && target <= 0) {
            stop();
        }
        return;
    }
    // Asking again for the fade already under way keeps its pace, so a request repeated every
    // frame still ends on time.
    if (fading_ && fadeTarget_ == target) {
        return;
    }
    fading_ = true;
    fadeTarget_ = target;
    fadeRate_ = std::fabs(target - weight_) / fadeLength;
}

void AnimationState::stop() {
    enabled_ = false;
    weight_ = 0;
    fading_ = false;
    stopWhenFadedOut_ = false;
}

void AnimationState::advance(float dt) {
    if (!enabled_) {
        return;
    }
    setTime(time_ + dt * speed_);
    if (!fading_) {
        return;
    }
    // The tolerance absorbs rounding, so a fade split into frames ends in its last frame.
    const float step = fadeRate_ * dt;
    if (std::fabs(fadeTarget_ - weight_) <= step + 1e-5f) {
        weight_ = fadeTarget_;
        fading_ = false;
        if (stopWhenFadedOut_ && fadeTarget_ <= 0) {
            stop();
        }
    } else {
        weight_ += weight_ < fadeTarget_ ? step : -step;
    }
}

}  // namespace engine
