#include "platform/render/changed_areas.h"

#include <cstdint>
#include <limits>

namespace engine {

namespace {

// Pixels a merged rectangle may cover beyond its two parts and still be one pass: a pass has a
// fixed cost (the sky's cells there and every mesh's triangles set up again) worth about this
// much filling.
constexpr std::int64_t kPassPixels = 48 * 48;

std::int64_t size(const PixelArea& a) {
    return a.empty() ? 0 : static_cast<std::int64_t>(a.width) * a.height;
}

// What drawing a and b as one rectangle costs over drawing them apart.
std::int64_t waste(const PixelArea& a, const PixelArea& b) {
    return size(a.united(b)) - size(a) - size(b);
}

}  // namespace

void mergeAreas(std::vector<PixelArea>& areas, const PixelArea& screen, std::size_t most,
                std::vector<PixelArea>& scratch) {
    scratch.clear();
    for (const PixelArea& area : areas) {
        PixelArea grown = area.intersected(screen);
        if (grown.empty()) {
            continue;
        }
        // Each merge can bring the rectangle to others, so look again until none is near.
        for (std::size_t i = 0; i < scratch.size();) {
            if (waste(grown, scratch[i]) <= kPassPixels) {
                grown = grown.united(scratch[i]);
                scratch[i] = scratch.back();
                scratch.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        scratch.push_back(grown);
    }
    while (scratch.size() > most && scratch.size() > 1) {
        std::size_t first = 0;
        std::size_t second = 1;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < scratch.size(); ++i) {
            for (std::size_t j = i + 1; j < scratch.size(); ++j) {
                const std::int64_t w = waste(scratch[i], scratch[j]);
                if (w < least) {
                    least = w;
                    first = i;
                    second = j;
                }
            }
        }
        scratch[first] = scratch[first].united(scratch[second]);
        scratch[second] = scratch.back();
        scratch.pop_back();
    }
    areas.swap(scratch);
}

}  // namespace engine
