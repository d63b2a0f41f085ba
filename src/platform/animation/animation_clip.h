#pragma once
// An animation clip: keyframe tracks of joint local rotations and positions, by joint name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

template <class T>
struct Keyframe {
    float time;
    T value;
};

// The shorter way from one rotation to another, with what interpolating along it needs worked
// out once. A short arc is mixed linearly and normalized (nlerp), a long one slerped: nlerp is
// exact IEEE arithmetic, so it also gives the same bits everywhere, where the sines and arc
// cosine of slerp may differ between maths libraries.
//
// Turns of up to 45 degrees are short. Nlerp strays from slerp by at most about 0.0041 times the
// cube of the turn in radians, the most at a fifth and four fifths of the way: 0.11 degrees at
// 45 degrees (2 mm at the end of a 1 m limb), 0.0012 degrees at 10.
struct RotationArc {
    Quaternion from{1, 0, 0, 0};
    Quaternion to{1, 0, 0, 0};  // the end, or its negation for the shorter way round
    float angle = 0;            // half the turn, the angle between the two as 4D vectors
    float sinAngle = 0;
    bool isShort = false;

    static RotationArc between(Quaternion from, Quaternion to);
    // `t` of the way along, from 0 at `from` to 1 at `to`.
    Quaternion along(float t) const {
        return isShort ? glm::normalize((1.0f - t) * from + t * to) : slerped(t);
    }

private:
    Quaternion slerped(float t) const;
};

// The keyframes of one joint; either list may be empty (that value is not animated).
struct JointTrack {
    std::string joint;
    std::vector<Keyframe<Quaternion>> rotations;
    std::vector<Keyframe<Vector3>> positions;
    // Filled by the clip: the arc from each rotation key to the next, the last one's to the first
    // (a loop's bridge), and from no turn to the first key.
    std::vector<RotationArc> arcs;
    RotationArc fromRest;
};

class AnimationClip {
public:
    enum class Wrap {
        Loop,  // repeats; between the last key and the length it runs back to the first key
        Once,  // plays to the end and holds the last pose
    };
    enum class Blend {
        Override,  // keys are the joints' local pose
        Additive,  // keys are deltas applied on top of the pose below
    };

    // Keys of every list are sorted by time within [0, length]. fullWeight: the weight at which
    // an additive clip's deltas apply in full; lighter weights scale them down, heavier weights
    // are held at the full delta.
    AnimationClip(std::string name, float length, Wrap wrap, Blend blend, float fullWeight,
                  std::vector<JointTrack> tracks);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    Wrap wrap() const { return wrap_; }
    Blend blend() const { return blend_; }
    float fullWeight() const { return fullWeight_; }
    const std::vector<JointTrack>& tracks() const { return tracks_; }

    // A track's value at a time in [0, length]: linear between positions, along the arc between
    // rotations; nothing when that value has no keys.
    std::optional<Quaternion> rotationAt(const JointTrack& track, float time) const;
    std::optional<Vector3> positionAt(const JointTrack& track, float time) const;
    // The rotation at a time taken `share` of the way from no turn (an additive clip at part of
    // its weight): along the arc from identity to rotationAt(track, time).
    std::optional<Quaternion> partOfRotationAt(const JointTrack& track, float time,
                                               float share) const;

    // Where a time falls among a list's keys: `t` of the way from key `from` to key `to`, or on
    // key `from` itself when they are the same.
    struct Place {
        size_t from;
        size_t to;
        float t;
    };
    std::optional<Place> rotationPlace(const JointTrack& track, float time) const;
    std::optional<Place> positionPlace(const JointTrack& track, float time) const;

private:
    std::string name_;
    float length_;
    Wrap wrap_;
    Blend blend_;
    float fullWeight_;
    std::vector<JointTrack> tracks_;
};

// The sampling itself is defined here so that it is inlined into the player's loops: a
// quaternion or vector passed by value between functions travels in two halves, and reading it
// back whole then stalls on store forwarding, which cost more than the arithmetic. For the same
// reason an arc keeps both its ends rather than being handed the first.

inline std::optional<Quaternion> AnimationClip::rotationAt(const JointTrack& track,
                                                           float time) const {
    const auto place = rotationPlace(track, time);
    if (!place) {
        return std::nullopt;
    }
    return place->from == place->to ? track.rotations[place->from].value
                                    : track.arcs[place->from].along(place->t);
}

inline std::optional<Vector3> AnimationClip::positionAt(const JointTrack& track, float time) const {
    const auto place = positionPlace(track, time);
    if (!place) {
        return std::nullopt;
    }
    const Vector3& from = track.positions[place->from].value;
    return place->from == place->to ? from
                                    : glm::mix(from, track.positions[place->to].value, place->t);
}

inline std::optional<Quaternion> AnimationClip::partOfRotationAt(const JointTrack& track,
                                                                 float time, float share) const {
    if (track.rotations.size() == 1) {
        return track.fromRest.along(share);
    }
    const auto rotation = rotationAt(track, time);
    if (!rotation) {
        return std::nullopt;
    }
    return RotationArc::between(identityRotation(), *rotation).along(share);
}

}  // namespace engine
