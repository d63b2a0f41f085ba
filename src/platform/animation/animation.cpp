/*
 * Turns the weights and times of the named clips into one pose per frame and writes it to the
 * joint objects below the owner. addClip gives each track a slot in joints_, and the scratch
 * arrays for poses and sums share that index, so sampling never looks a joint up by name. The
 * play, fade and blend calls touch only the playback states; nothing moves until sample() runs.
 * Each frame advances times and fades first, then builds the pose from rest, layer by layer, and
 * writes it out last.
 */
#include "platform/animation/animation.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {

AnimationState& Animation::addClip(const std::string& name,
                                   std::shared_ptr<const AnimationClip> clip) {
    // One slot per track, in track order, because blending walks the tracks and this list with the
    // same index. It is gathered before the clip pointer is moved from below.
    std::vector<size_t> slots;
    if (clip) {
        for (const JointTrack& track : clip->tracks()) {
            slots.push_back(jointSlot(track.joint));
        }
    }
    AnimationState fresh(name, std::move(clip));
    fresh.jointOfTrack_ = std::move(slots);
    // Assigning into an existing entry keeps references to it valid.
    auto [it, added] = states_.try_emplace(name, fresh);
    if (!added) {
        it->second = std::move(fresh);
    }
    return it->second;
}

bool Animation::hasClip(std::string_view name) const {
    const auto it = states_.find(name);
    return it != states_.end() && it->second.clip();
}

// The empty state stored for an unknown name is what keeps the error to one line, as the next
// lookup finds it. Map entries do not move, so the returned reference outlives later additions.
AnimationState& Animation::state(std::string_view name) {
    if (const auto it = states_.find(name); it != states_.end()) {
        return it->second;
    }
    Log::error("animation on '" + object().name() + "': no clip named '" + std::string(name) + "'");
    return states_.try_emplace(std::string(name), std::string(name), nullptr).first->second;
}

// Filters out the empty states that state() makes, so callers never enable a state without a clip.
AnimationState* Animation::playable(std::string_view name) {
    AnimationState& s = state(name);
    return s.clip() ? &s : nullptr;
}

// The clip's time is left alone: one that plays once and has reached its end shows its last pose
// again unless the caller sets the time back.
void Animation::play(std::string_view name) {
    AnimationState* target = playable(name);
    if (!target) {
        return;
    }
    for (auto& [otherName, other] : states_) {
        if (&other != target && other.layer() == target->layer()) {
            other.stop();
        }
    }
    target->enabled_ = true;
    target->setWeight(1);
}

void Animation::crossFade(std::string_view name, float fadeTime) {
    AnimationState* target = playable(name);
    if (!target) {
        return;
    }
    if (fadeTime <= 0) {
        play(name);
        return;
    }
    for (auto& [otherName, other] : states_) {
        // States already stopped are skipped, having nothing to fade. The true asks for a stop on
        // reaching 0, so the clip also stops advancing.
        if (&other != target && other.layer() == target->layer() && other.enabled()) {
            other.fadeTo(0, fadeTime, true);
        }
    }
    target->enabled_ = true;
    // Starts from the weight the clip has now, so turning back halfway through a fade does not
    // jump. The false cancels a stop left pending by an earlier fade out.
    target->fadeTo(1, fadeTime, false);
}

void Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    blend(state(name), targetWeight, fadeLength);
}

void Animation::blend(AnimationState& target, float targetWeight, float fadeLength) {
    if (!target.clip()) {
        return;
    }
    // Blending to 0 does not disable the clip: its time runs on, and sample() skips it while its
    // weight is 0.
    target.enabled_ = true;
    target.fadeTo(targetWeight, fadeLength, false);
}

void Animation::stop(std::string_view name) {
    if (AnimationState* target = playable(name)) {
        target->stop();
    }
}

// Looks in the map directly, so that asking about an unknown name neither logs nor adds an empty
// state.
bool Animation::isPlaying(std::string_view name) const {
    const auto it = states_.find(name);
    return it != states_.end() && it->second.isPlaying();
}

void Animation::onFrame() {
    advance(Time::deltaTime());
}

void Animation::advance(float dt) {
    for (auto& [name, s] : states_) {
        s.advance(dt);
    }
    sample();
}

// Clips that name the same joint share its slot. Slots are only appended, never removed or
// reordered, since the states hold on to these indices.
size_t Animation::jointSlot(const std::string& name) {
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].name == name) {
            return i;
        }
    }
    joints_.push_back(Joint{name, nullptr});
    return joints_.size() - 1;
}

void Animation::findJoints() {
    for (Joint& joint : joints_) {
        if (joint.searched) {
            continue;
        }
        // Set before the lookup, so a missing joint is reported once and not searched for again
        // every frame.
        joint.searched = true;
        Object* found = object().findChild(joint.name);
        if (!found) {
            Log::error("animation on '" + object().name() + "': no joint '" + joint.name +
                       "' below it; its keys are ignored");
            continue;
        }
        joint.object = found;
        // The rest pose has to be read before this player first writes to the joint, which is why
        // sample() calls this before anything else.
        joint.restRotation = found->localRotation();
        joint.restPosition = found->localPosition();
    }
}

void Animation::sample() {
    findJoints();
    // Every frame starts again from rest. Otherwise additive deltas would pile up from frame to
    // frame, and a joint whose clips have stopped would not return to rest.
    pose_.resize(joints_.size());
    for (size_t j = 0; j < joints_.size(); ++j) {
        pose_[j] = {joints_[j].restRotation, joints_[j].restPosition};
    }

    active_.clear();
    for (const auto& [name, s] : states_) {
        if (s.enabled() && s.clip() && s.weight() > 0) {
            active_.push_back(&s);
        }
    }
    // By layer, and by name within a layer (the order they were gathered in); std::sort keeps the
    // frame free of the temporary buffer a stable sort would allocate.
    std::sort(active_.begin(), active_.end(), [](const AnimationState* a, const AnimationState* b) {
        return a->layer() != b->layer() ? a->layer() < b->layer() : a->name() < b->name();
    });
    // Each pass takes one run of equal layers from the sorted list. Overrides go first, as they
    // would replace deltas already applied in the same layer.
    for (auto first = active_.begin(); first != active_.end();) {
        const auto last = std::find_if(first, active_.end(), [&](const AnimationState* s) {
            return s->layer() != (*first)->layer();
        });
        overrides_.clear();
        std::copy_if(first, last, std::back_inserter(overrides_), [](const AnimationState* s) {
            return s->clip()->blend() == AnimationClip::Blend::Override;
        });
        blendOverrides(overrides_);
        for (auto it = first; it != last; ++it) {
            if ((*it)->clip()->blend() == AnimationClip::Blend::Additive) {
                applyAdditive(**it);
            }
        }
        first = last;
    }

    // Joints are written only once all layers are mixed. A slot whose joint was not found has no
    // object and is passed over.
    for (size_t j = 0; j < joints_.size(); ++j) {
        if (Object* joint = joints_[j].object.get()) {
            joint->setLocalRotation(pose_[j].rotation);
            joint->setLocalPosition(pose_[j].position);
        }
    }
}

void Animation::blendOverrides(const std::vector<const AnimationState*>& clips) {
    float total = 0;
    for (const AnimationState* s : clips) {
        total += s->weight();
    }
    // Also covers a layer with only additive clips: the list is empty, the total is 0, and the
    // division below must not be reached.
    if (total <= 0) {
        return;
    }
    // A lone clip's share is its weight over itself, so it counts in full even at weight 0.2, and
    // the sums can be skipped.
    if (clips.size() == 1) {
        poseOf(*clips.front());
        return;
    }
    const size_t count = joints_.size();
    rotationSum_.assign(count, Vector4(0));
    positionSum_.assign(count, Vector3(0));
    rotationWeight_.assign(count, 0);
    positionWeight_.assign(count, 0);
    for (const AnimationState* s : clips) {
        // Weights 1 and 3 give shares of 0.25 and 0.75. If only the second clip moves a joint, to
        // x = 4 over an x of 0 below, the result is 0.75 * 4 + 0.25 * 0 = 3.
        const float w = s->weight() / total;
        const AnimationClip& clip = *s->clip();
        for (size_t k = 0; k < clip.tracks().size(); ++k) {
            const JointTrack& track = clip.tracks()[k];
            const size_t j = s->jointOfTrack_[k];
            if (const auto q = clip.rotationAt(track, s->time())) {
                // Summed on the same side as the pose below, so q and -q do not cancel.
                const float side = glm::dot(*q, pose_[j].rotation) < 0 ? -1.0f : 1.0f;
                rotationSum_[j] += w * side * Vector4(q->w, q->x, q->y, q->z);
                rotationWeight_[j] += w;
            }
            if (const auto p = clip.positionAt(track, s->time())) {
                positionSum_[j] += w * *p;
                positionWeight_[j] += w;
            }
        }
    }
    for (size_t j = 0; j < count; ++j) {
        Pose& pose = pose_[j];
        if (rotationWeight_[j] > 0) {
            const Quaternion& below = pose.rotation;
            const Vector4 sum = rotationSum_[j] + (1 - rotationWeight_[j]) *
                                                      Vector4(below.w, below.x, below.y, below.z);
            if (glm::length(sum) > 1e-6f) {
                // The sums hold w first, so sum.x is the quaternion's w. A sum close to zero has
                // no direction to normalize, and the joint then keeps the pose below.
                pose.rotation = glm::normalize(Quaternion(sum.x, sum.y, sum.z, sum.w));
            }
        }
        if (positionWeight_[j] > 0) {
            pose.position = positionSum_[j] + (1 - positionWeight_[j]) * pose.position;
        }
    }
}

void Animation::poseOf(const AnimationState& s) {
    const AnimationClip& clip = *s.clip();
    for (size_t k = 0; k < clip.tracks().size(); ++k) {
        const JointTrack& track = clip.tracks()[k];
        Pose& pose = pose_[s.jointOfTrack_[k]];
        if (const auto q = clip.rotationAt(track, s.time())) {
            pose.rotation = *q;
        }
        if (const auto p = clip.positionAt(track, s.time())) {
            pose.position = *p;
        }
    }
}

void Animation::applyAdditive(const AnimationState& s) {
    const AnimationClip& clip = *s.clip();
    // Not divided by the layer's total, so several additive clips add up. With a full weight of
    // 0.5, a weight of 0.25 gives a share of 0.5, and a position delta of 2 moves the joint by 1.
    const float share = std::clamp(s.weight() / clip.fullWeight(), 0.0f, 1.0f);
    for (size_t k = 0; k < clip.tracks().size(); ++k) {
        const JointTrack& track = clip.tracks()[k];
        Pose& pose = pose_[s.jointOfTrack_[k]];
        if (const auto part = clip.partOfRotationAt(track, s.time(), share)) {
            // Multiplied on the right, so the delta turns about the joint's axes as already posed.
            // Rotations do not commute, so the sorted order of the clips affects the result.
            pose.rotation = pose.rotation * *part;
        }
        if (const auto delta = clip.positionAt(track, s.time())) {
            pose.position += share * *delta;
        }
    }
}

}  // namespace engine
