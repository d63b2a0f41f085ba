/*
 * Finds the value of a keyframe list at a given time, with one template serving rotations and
 * positions through the two interpolate overloads. It relies on keys sorted by time and on a time
 * already brought into the clip's length, since it does no wrapping itself.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>

namespace engine {

namespace {

Vector3 interpolate(Vector3 a, Vector3 b, float t) {
    return glm::mix(a, b, t);
}

Quaternion interpolate(Quaternion a, Quaternion b, float t) {
    return glm::slerp(a, b, t);  // takes the shorter way round
}

template <class T>
std::optional<T> sample(const std::vector<Keyframe<T>>& keys, float time, float length,
                        bool loops) {
    if (keys.empty()) {
        return std::nullopt;
    }
    if (keys.size() == 1) {
        return keys.front().value;
    }
    // Finds the first key later than time, so a.time <= time < b.time below and the division is
    // never by zero, even when two keys share a time.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe<T>& k) { return t < k.time; });
    if (next != keys.begin() && next != keys.end()) {
        const Keyframe<T>& a = *(next - 1);
        const Keyframe<T>& b = *next;
        return interpolate(a.value, b.value, (time - a.time) / (b.time - a.time));
    }
    if (!loops) {
        return next == keys.begin() ? keys.front().value : keys.back().value;
    }
    // Outside the keyed span a loop bridges from the last key to the first key of the next cycle.
    const Keyframe<T>& last = keys.back();
    const Keyframe<T>& first = keys.front();
    // With length 2 and keys at 0.5 and 1.5 the bridge spans 1 second: time 1.75 is 0.25 into it,
    // and time 0.25 is 0.75 into it.
    const float span = first.time + length - last.time;
    // Keys at both 0 and the length leave no gap to bridge.
    if (span <= 0) {
        return last.value;
    }
    const float since = next == keys.end() ? time - last.time : time + length - last.time;
    return interpolate(last.value, first.value, since / span);
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, Wrap wrap, Blend blend,
                             float fullWeight, std::vector<JointTrack> tracks)
    : name_(std::move(name)),
      length_(length),
      wrap_(wrap),
      blend_(blend),
      fullWeight_(fullWeight),
      tracks_(std::move(tracks)) {}

std::optional<Quaternion> AnimationClip::rotationAt(const JointTrack& track, float time) const {
    return sample(track.rotations, time, length_, wrap_ == Wrap::Loop);
}

std::optional<Vector3> AnimationClip::positionAt(const JointTrack& track, float time) const {
    return sample(track.positions, time, length_, wrap_ == Wrap::Loop);
}

}  // namespace engine
