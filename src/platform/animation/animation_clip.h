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

// The keyframes of one joint; either list may be empty (that value is not animated).
struct JointTrack {
    std::string joint;
    std::vector<Keyframe<Quaternion>> rotations;
    std::vector<Keyframe<Vector3>> positions;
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

    // A track's value at a time in [0, length]: linear between positions, slerp between
    // rotations; nothing when that value has no keys.
    std::optional<Quaternion> rotationAt(const JointTrack& track, float time) const;
    std::optional<Vector3> positionAt(const JointTrack& track, float time) const;

private:
    std::string name_;
    float length_;
    Wrap wrap_;
    Blend blend_;
    float fullWeight_;
    std::vector<JointTrack> tracks_;
};

}  // namespace engine
