/*
 * Finds the pair of keys around a time and prepares the arcs used to interpolate between rotation
 * keys. The constructor works out every track's arcs once, and sampling then asks for a place and
 * picks the arc by the index of its first key. That works because a place with two different keys
 * runs either to the next key or from the last back to the first, just as the arcs are laid out.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Place = AnimationClip::Place;

template <class T>
std::optional<Place> placeOf(const std::vector<Keyframe<T>>& keys, float time, float length,
                             bool loops) {
    if (keys.empty()) {
        return std::nullopt;
    }
    const size_t lastKey = keys.size() - 1;
    if (lastKey == 0) {
        return Place{0, 0, 0};
    }
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe<T>& k) { return t < k.time; });
    // The key found is the first one strictly later than the time, so the divisor is above 0 even
    // when keys share a time. With keys at 0, 1 and 3, time 2 lies 0.5 of the way from key 1 to
    // key 2.
    if (next != keys.begin() && next != keys.end()) {
        const auto to = static_cast<size_t>(next - keys.begin());
        const Keyframe<T>& a = keys[to - 1];
        const Keyframe<T>& b = keys[to];
        return Place{to - 1, to, (time - a.time) / (b.time - a.time)};
    }
    if (!loops) {
        const size_t held = next == keys.begin() ? 0 : lastKey;
        return Place{held, held, 0};
    }
    // Outside the keyed span a loop bridges from the last key to the first key of the next cycle.
    const Keyframe<T>& last = keys.back();
    const Keyframe<T>& first = keys.front();
    // With length 2 and keys at 0.5 and 1.5 the bridge lasts 0.5 + 2 - 1.5 = 1 second: time 1.75
    // is 0.25 along it, and time 0.25 is 0.75 along. Keys at both 0 and the length leave no
    // bridge, so the last key is held.
    const float span = first.time + length - last.time;
    if (span <= 0) {
        return Place{lastKey, lastKey, 0};
    }
    const float since = next == keys.end() ? time - last.time : time + length - last.time;
    return Place{lastKey, 0, since / span};
}

void workOutArcs(JointTrack& track) {
    const auto& keys = track.rotations;
    track.arcs.clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        track.arcs.push_back(
            RotationArc::between(keys[i].value, keys[(i + 1) % keys.size()].value));
    }
    if (!keys.empty()) {
        // Spares a track with a single key, whose rotation never changes, from working out this
        // arc at every sample.
        track.fromRest = RotationArc::between(identityRotation(), keys.front().value);
    }
}

}  // namespace

RotationArc RotationArc::between(Quaternion from, Quaternion to) {
    // The cosine of half of 45 degrees: the two as 4D vectors are half the turn apart.
    constexpr float shortestCos = 0.92387953f;
    RotationArc arc;
    arc.from = from;
    arc.to = to;
    float cosAngle = glm::dot(from, to);
    // A quaternion and its negation are the same rotation, so flipping the end picks the shorter
    // way round.
    if (cosAngle < 0.0f) {
        arc.to = -to;
        cosAngle = -cosAngle;
    }
    // Both inputs must be unit quaternions. A 30 degree turn has a cosine of 0.966 and is short; a
    // 90 degree turn has 0.707 and is long. Long arcs therefore have a sine of at least about
    // 0.38, which keeps the division in slerped() well away from zero.
    if (cosAngle >= shortestCos) {
        arc.isShort = true;
        return arc;
    }
    arc.angle = std::acos(cosAngle);
    arc.sinAngle = std::sin(arc.angle);
    return arc;
}

Quaternion RotationArc::slerped(float t) const {
    return (std::sin((1.0f - t) * angle) * from + std::sin(t * angle) * to) / sinAngle;
}

AnimationClip::AnimationClip(std::string name, float length, Wrap wrap, Blend blend,
                             float fullWeight, std::vector<JointTrack> tracks)
    : name_(std::move(name)),
      length_(length),
      wrap_(wrap),
      blend_(blend),
      fullWeight_(fullWeight),
      tracks_(std::move(tracks)) {
    for (JointTrack& track : tracks_) {
        workOutArcs(track);
    }
}

std::optional<AnimationClip::Place> AnimationClip::rotationPlace(const JointTrack& track,
                                                                 float time) const {
    return placeOf(track.rotations, time, length_, wrap_ == Wrap::Loop);
}

// Searched apart from the rotations, since the two lists of a track may have different key times.
std::optional<AnimationClip::Place> AnimationClip::positionPlace(const JointTrack& track,
                                                                 float time) const {
    return placeOf(track.positions, time, length_, wrap_ == Wrap::Loop);
}

}  // namespace engine
