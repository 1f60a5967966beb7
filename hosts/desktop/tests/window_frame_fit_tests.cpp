// The window's fit to the frame its window manager puts around it.
#include <gtest/gtest.h>

#include "window_frame_fit.h"

namespace hosts::desktop {
namespace {

// _NET_FRAME_EXTENTS comes as left, right, top, bottom. Read in another
// order, a frame thick at the top (a title bar) would be taken for one
// thick at a side.
TEST(FrameExtentsTest, ItemsAreLeftRightTopBottom) {
  const long items[4] = {1, 2, 30, 4};
  std::optional<FrameExtents> extents = FrameExtentsFromItems(items, 4);
  ASSERT_TRUE(extents);
  EXPECT_EQ(extents->left, 1);
  EXPECT_EQ(extents->right, 2);
  EXPECT_EQ(extents->top, 30);
  EXPECT_EQ(extents->bottom, 4);
}

TEST(FrameExtentsTest, NoneUnlessAllFourCame) {
  const long items[4] = {1, 2, 30, 4};
  for (int count : {0, 1, 3}) {
    SCOPED_TRACE(count);
    EXPECT_FALSE(FrameExtentsFromItems(items, count));
  }
}

// Usable areas where the scale depends on each part of the frame: 1300 x
// 1000 takes 1280 x 960 (scale 2) with at most 20 pixels of frame across
// and 40 down.
TEST(FrameFitTest, TheScaleLeavesRoomForTheFrameOnEachSide) {
  struct Case {
    const char* what;
    long items[4];
    int usable_width, usable_height;
    int scale;
  };
  const Case cases[] = {
      {"a title bar and a border that fit", {5, 5, 25, 15}, 1300, 1000, 2},
      {"the bottom one pixel too many", {5, 5, 25, 16}, 1300, 1000, 1},
      {"the top one pixel too many", {5, 5, 26, 15}, 1300, 1000, 1},
      {"the right one pixel too many", {5, 16, 0, 0}, 1300, 1000, 1},
      {"the left one pixel too many", {16, 5, 0, 0}, 1300, 1000, 1},
      {"thick sides, none above or below", {10, 10, 0, 0}, 1300, 960, 2},
      {"no frame on a screen of four times the size", {0, 0, 0, 0}, 2560, 1920, 4},
      {"a title bar on a screen of four times the size", {0, 0, 1, 0}, 2560, 1920, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameFit fit;
    FrameFit::Frame frame{FrameExtentsFromItems(c.items, 4), false};
    std::optional<WindowSize> size = fit.Fit(frame, c.usable_width, c.usable_height, {1, 1});
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640 * c.scale);
    EXPECT_EQ(size->height, 480 * c.scale);
  }
}

TEST(FrameFitTest, UnderXwaylandWithoutExtentsRoomIsLeftForTheCompositorsFrameAndPanels) {
  FrameFit fit;
  // 96 pixels of the height go to the compositor: 1920 + 96 is needed for
  // scale 4.
  std::optional<WindowSize> size = fit.Fit({std::nullopt, true}, 2600, 2015, {2560, 1920});
  ASSERT_TRUE(size);
  EXPECT_EQ(size->height, 480 * 3);
  EXPECT_TRUE(fit.Fitted());
}

// Until the window manager has said what frame it puts there, nothing is
// fitted: the fit made on a guess would be the only one.
TEST(FrameFitTest, NotFittedBeforeTheFrameIsKnownAndFittedOnceAfter) {
  FrameFit fit;
  const long items[4] = {5, 5, 25, 16};
  FrameFit::Frame unknown{std::nullopt, false};
  FrameFit::Frame known{FrameExtentsFromItems(items, 4), false};
  EXPECT_FALSE(fit.Fit(unknown, 1300, 1000, {1280, 960}));
  EXPECT_FALSE(fit.Fitted());
  std::optional<WindowSize> size = fit.Fit(known, 1300, 1000, {1280, 960});
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 640);
  EXPECT_TRUE(fit.Fitted());
  // Once made, the fit stands: the player may size the window as wanted.
  EXPECT_FALSE(fit.Fit(known, 1300, 1000, {900, 700}));
  fit.Reset();
  EXPECT_TRUE(fit.Fit(known, 1300, 1000, {900, 700}));
}

TEST(FrameFitTest, AWindowThatFitsAlreadyIsLeftAsItIs) {
  FrameFit fit;
  const long items[4] = {5, 5, 25, 15};
  EXPECT_FALSE(fit.Fit({FrameExtentsFromItems(items, 4), false}, 1300, 1000, {1280, 960}));
  EXPECT_TRUE(fit.Fitted());
}

}  // namespace
}  // namespace hosts::desktop
