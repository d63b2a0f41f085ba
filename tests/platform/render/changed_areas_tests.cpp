// The rectangles a kept frame draws again: every changed pixel stays covered, within the screen,
// in no more rectangles than asked, and areas far apart are not drawn as one big one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/changed_areas.h"

using engine::PixelArea;

namespace {

// Layouts of rectangles go through mergeAreas, and each result is checked for its count, for
// staying on the screen and, pixel by pixel, for covering what went in. The helper probes with a
// rectangle of one pixel, so edges count exactly as PixelArea's own intersection treats them.
bool covers(const std::vector<PixelArea>& areas, int x, int y) {
    for (const PixelArea& a : areas) {
        if (!a.intersected({x, y, 1, 1}).empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ChangedAreas, MergedAreasCoverEveryChangedPixelInFewRectangles) {
    const PixelArea screen{0, 0, 640, 360};
    const struct {
        const char* layout;
        std::vector<PixelArea> areas;
        // The limit handed to mergeAreas; six distant squares with a limit of 3 have to be joined
        // although they are far apart.
        std::size_t most;
        std::size_t expected;  // rectangles after merging
    } cases[] = {
        {"nothing", {}, 8, 0},
        {"two far apart stay apart", {{10, 10, 20, 20}, {500, 300, 20, 20}}, 8, 2},
        {"one inside another", {{100, 100, 200, 100}, {150, 120, 10, 10}}, 8, 1},
        {"overlapping", {{100, 100, 60, 60}, {140, 120, 60, 60}}, 8, 1},
        {"a row of neighbours", {{0, 0, 30, 30}, {32, 0, 30, 30}, {64, 0, 30, 30}}, 8, 1},
        {"neighbours that bring two others together",
         {{0, 0, 40, 40}, {200, 0, 40, 40}, {40, 0, 160, 40}},
         8,
         1},
        {"more than may be drawn",
         {{0, 0, 40, 40},
          {300, 0, 40, 40},
          {600, 0, 40, 40},
          {0, 300, 40, 40},
          {300, 300, 40, 40},
          {600, 300, 40, 40}},
         3,
         3},
        {"outside the screen or empty",
         {{-50, -50, 20, 20}, {700, 10, 10, 10}, {5, 5, 0, 9}},
         8,
         0},
        {"partly outside", {{-10, 350, 30, 30}}, 8, 1},
    };
    std::vector<PixelArea> scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The merge works in place, so it gets a copy; the original areas are needed below for the
        // coverage check.
        std::vector<PixelArea> merged = c.areas;
        engine::mergeAreas(merged, screen, c.most, scratch);
        // The exact count also shows when to join: squares with a gap of 2 pixels become one,
        // while two distant ones stay two.
        EXPECT_EQ(merged.size(), c.expected);
        for (const PixelArea& a : merged) {
            EXPECT_EQ(a.intersected(screen), a) << "within the screen";
        }
        for (const PixelArea& a : c.areas) {
            // Only the visible part must be covered: {-10, 350, 30, 30} is cut to {0, 350, 20,
            // 10}, which leaves 200 pixels to check.
            const PixelArea inside = a.intersected(screen);
            for (int y = inside.y; y < inside.y + inside.height; ++y) {
                for (int x = inside.x; x < inside.x + inside.width; ++x) {
                    ASSERT_TRUE(covers(merged, x, y)) << x << "," << y;
                }
            }
        }
    }
}
