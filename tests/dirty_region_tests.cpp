/*
 * Checks how a dirty region gathers changed screen rectangles: those that touch or overlap are
 * merged, and distant ones are kept apart. Each test adds rectangles, then looks at the count, the
 * bounds, or the pixels held by the stored ones.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"

using platform::DirtyRegion;
using platform::ScreenRect;

namespace {

// Corners are inclusive, hence the + 1. A pixel lying in two stored rectangles would be counted
// twice.
long Covered(const DirtyRegion& region) {
  long area = 0;
  for (int i = 0; i < region.count; ++i) {
    const ScreenRect& r = region.rects[i];
    area += long{r.x2 - r.x1 + 1} * long{r.y2 - r.y1 + 1};
  }
  return area;
}

bool Holds(const DirtyRegion& region, int x, int y) {
  for (int i = 0; i < region.count; ++i) {
    const ScreenRect& r = region.rects[i];
    if (r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2) return true;
  }
  return false;
}

}  // namespace

TEST(DirtyRegion, AMoveAndTheCounterStayApart) {
  DirtyRegion region;
  region.Add(ScreenRect{330, 410, 369, 449});  // the cell the tile left
  region.Add(ScreenRect{290, 410, 329, 449});  // the cell it entered: touching, one rectangle
  region.Add(ScreenRect{498, 37, 600, 48});    // the counter, far away
  ASSERT_EQ(region.count, 2);
  // The joined cells span x 290 to 369 and y 410 to 449, which is 80 by 40.
  EXPECT_EQ(Covered(region), 80L * 40 + 103L * 12);
}

TEST(DirtyRegion, OverlapsJoinAndEmptyRectanglesAreIgnored) {
  DirtyRegion region;
  region.Add(ScreenRect{});
  EXPECT_TRUE(region.Empty());
  region.Add(ScreenRect{0, 0, 9, 9});
  region.Add(ScreenRect{20, 0, 29, 9});
  // Columns 5 to 24 overlap 0 to 9 and 20 to 29, so one addition has to collapse three rectangles
  // into one.
  region.Add(ScreenRect{5, 5, 24, 6});  // bridges both
  ASSERT_EQ(region.count, 1);
  EXPECT_EQ(region.rects[0].x1, 0);
  EXPECT_EQ(region.rects[0].x2, 29);
}

TEST(DirtyRegion, WhenFullANewRectangleJoinsTheNearestAndNothingIsLost) {
  DirtyRegion region;
  // No two of these touch: the fifth starts at x 112, the fourth ends at 109.
  const ScreenRect rects[] = {{0, 0, 9, 9},         {100, 0, 109, 9},     {0, 100, 9, 109},
                              {100, 100, 109, 109}, {112, 100, 115, 103}, {300, 300, 301, 301}};
  for (const ScreenRect& r : rects) region.Add(r);
  EXPECT_LE(region.count, DirtyRegion::kMaxRects);
  for (const ScreenRect& r : rects) {
    EXPECT_TRUE(Holds(region, r.x1, r.y1) && Holds(region, r.x2, r.y2)) << r.x1 << "," << r.y1;
  }
}

TEST(DirtyRegion, BoundsHoldEveryRectangleAndNothingWhenEmpty) {
  DirtyRegion region;
  EXPECT_TRUE(region.Bounds().Empty());
  region.Add(ScreenRect{330, 410, 369, 449});
  region.Add(ScreenRect{498, 37, 600, 48});
  region.Add(ScreenRect{5, 200, 5, 200});
  ScreenRect bounds = region.Bounds();
  EXPECT_EQ(bounds.x1, 5);
  EXPECT_EQ(bounds.y1, 37);
  EXPECT_EQ(bounds.x2, 600);
  EXPECT_EQ(bounds.y2, 449);
}
