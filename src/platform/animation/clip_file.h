#pragma once
// Clip files: the text format of our animation clips (assets/anim/<name>.clip).
//
//   # A '#' starts a comment; blank lines are ignored.
//   length 1.0            # seconds; required
//   wrap loop             # loop (default) or once
//   blend override        # override (default) or additive
//   fullweight 5          # additive clips: the weight at which the deltas apply in full
//
//   joint coxa.E          # the keyframes below belong to this joint
//   0.00  rot  -20 0 0    # time, then a local rotation as Euler degrees (z, then x, then y)
//   0.50  quat 1 0 0 0    # ... or as a quaternion w x y z
//   0.00  pos  0 0.9 0    # ... or a local position
//
// The settings come before the first joint. Within a joint, the times of each kind of value
// (rotation, position) increase and lie within [0, length]. Consecutive rotation keys are
// blended the shorter way round, so keys more than 180 degrees apart need a key between them.
// In an additive clip the keys are deltas: a rotation applied after the pose below, an offset
// added to its position.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"

namespace engine {

struct ClipParseError {
    int line;  // 1-based; 0 when the error is not on one line
    std::string message;
};

struct ClipParseResult {
    std::optional<AnimationClip> clip;
    std::optional<ClipParseError> error;
};

// Reads a clip from text; the clip is named `name`.
ClipParseResult parseClip(std::string_view text, std::string name);

// Loads a clip file, named after the file without its extension. A file that cannot be read
// or parsed is reported in the log with its path and line, and gives nothing.
std::shared_ptr<const AnimationClip> loadClip(const std::filesystem::path& file);

}  // namespace engine
