#pragma once
// The clip player: named clips on an object, each with its playback state, sampled every frame
// onto the joint objects found by name below that object.
//
// Blending, per joint, layer by layer in ascending order, starting from the rest pose (the
// joint's local pose when the player first met it):
// - the layer's override clips give their weighted mean, normalized by their total weight; a
//   clip without a track for the joint counts with the pose below. A layer whose override
//   weights sum to 0 leaves the pose below as it is.
// - each additive clip of the layer then applies its deltas scaled by its weight relative to
//   its full weight, held at the full delta for heavier weights.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_state.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {

class Object;

class Animation : public Component {
public:
    static constexpr float kDefaultFade = 0.3f;

    // Adds a clip under a name, or replaces the clip of that name (its state is kept).
    AnimationState& addClip(const std::string& name, std::shared_ptr<const AnimationClip> clip);
    bool hasClip(std::string_view name) const;
    // The state of a clip. Asking for a name with no clip logs it once and gives an empty state
    // that plays nothing, so a clip that failed to load costs its motion, never the game.
    AnimationState& state(std::string_view name);
    AnimationState& operator[](std::string_view name) { return state(name); }

    // Plays the clip at full weight at once; the other clips of its layer stop.
    void play(std::string_view name);
    // Fades the clip in to weight 1 while the other clips of its layer fade out to 0 and stop,
    // all within fadeTime. A clip that is not playing starts from its current time.
    void crossFade(std::string_view name, float fadeTime = kDefaultFade);
    // Moves the clip's weight towards the target within fadeLength, starting it if needed;
    // other clips are untouched.
    void blend(std::string_view name, float targetWeight, float fadeLength = kDefaultFade);
    // The same for a state found once by name: a state stays in place while its player lives.
    void blend(AnimationState& target, float targetWeight, float fadeLength = kDefaultFade);
    void stop(std::string_view name);
    bool isPlaying(std::string_view name) const;

    // Advances every playing clip by dt seconds (times speed), runs the fades and poses the
    // joints. The frame tick does this with the frame time, so a time scale of 0 holds all.
    void advance(float dt);
    // Poses the joints from the current states without advancing anything.
    void sample();

    void onFrame() override;

private:
    struct Joint {
        std::string name;
        Ref<Object> object;
        bool searched = false;
        Quaternion restRotation{1, 0, 0, 0};
        Vector3 restPosition{0, 0, 0};
    };
    struct Pose {
        Quaternion rotation;
        Vector3 position;
    };

    std::map<std::string, AnimationState, std::less<>> states_;
    std::vector<Joint> joints_;
    // Scratch space of sample(), kept to spare allocations every frame.
    std::vector<const AnimationState*> active_;
    std::vector<const AnimationState*> overrides_;
    std::vector<Pose> pose_;
    std::vector<Vector4> rotationSum_;
    std::vector<Vector3> positionSum_;
    std::vector<float> rotationWeight_;
    std::vector<float> positionWeight_;

    AnimationState* playable(std::string_view name);
    size_t jointSlot(const std::string& name);
    void findJoints();
    void blendOverrides(const std::vector<const AnimationState*>& clips);
    // A lone override clip of a layer: its own keys replace the pose below.
    void poseOf(const AnimationState& clip);
    void applyAdditive(const AnimationState& clip);
};

}  // namespace engine
