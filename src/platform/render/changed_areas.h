#pragma once
// The parts of the screen a frame draws again: the areas where its picture changed, merged into a
// few rectangles. Each rectangle costs a pass over the scene, so neighbours whose bounding box
// adds little are drawn as one, and past a number of rectangles the pair that wastes the least is.
#include <cstddef>
#include <vector>

#include "platform/core/systems.h"

namespace engine {

// Keeps of `areas` their parts within `screen` and merges them into at most `most` rectangles
// that cover every pixel they covered. `scratch` keeps its storage from frame to frame.
void mergeAreas(std::vector<PixelArea>& areas, const PixelArea& screen, std::size_t most,
                std::vector<PixelArea>& scratch);

}  // namespace engine
