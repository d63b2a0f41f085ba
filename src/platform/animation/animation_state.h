#pragma once
// The playback state of one clip in a clip player: weight, speed, time, layer, playing.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"

namespace engine {

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip);

    const std::string& name() const { return name_; }
    // Nothing for a name the player was asked about but never given a clip for.
    const AnimationClip* clip() const { return clip_.get(); }
    float length() const { return clip_ ? clip_->length() : 0.0f; }

    // How much the clip counts in its layer. Setting it ends a fade in progress.
    float weight() const { return weight_; }
    void setWeight(float weight);
    // Playback rate; 0 holds the clip where it is, negative plays it backwards.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    // Seconds into the clip. A looping clip keeps its time within one cycle, [0, length), so
    // its normalized time wraps into [0, 1) every cycle; a clip that plays once is held within
    // [0, length].
    float time() const { return time_; }
    void setTime(float time);
    float normalizedTime() const;
    void setNormalizedTime(float t);
    // Playing: the clip advances and counts in its layer. Stopping keeps its time, so playing
    // it again resumes where it was.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled with a clip to play.
    bool isPlaying() const { return clip_ && enabled_; }
    // Layers are blended in ascending order; by default override clips are on layer 0 and
    // additive clips on layer 1.
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

private:
    friend class Animation;

    std::string name_;
    std::shared_ptr<const AnimationClip> clip_;
    float weight_ = 0;
    float speed_ = 1;
    float time_ = 0;
    bool enabled_ = false;
    int layer_ = 0;

    // A fade moves the weight towards its target at a fixed rate (weight per second).
    bool fading_ = false;
    float fadeTarget_ = 0;
    float fadeRate_ = 0;
    bool stopWhenFadedOut_ = false;
    // Joint slot of each of the clip's tracks in the player.
    std::vector<size_t> jointOfTrack_;

    void fadeTo(float target, float fadeLength, bool stopWhenFadedOut);
    void stop();
    void advance(float dt);
};

}  // namespace engine
