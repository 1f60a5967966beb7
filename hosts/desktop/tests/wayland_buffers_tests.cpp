// The window's buffers on Wayland: which one a frame writes, what it copies
// and damages, and when they are made anew.
#include <gtest/gtest.h>

#include "wayland_buffers.h"

namespace hosts::desktop {
namespace {

constexpr int kWidth = 1280, kHeight = 960;

bool Same(const BufferRect& a, const BufferRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Draws a frame that changes CHANGED into the buffer the ring gives, and
// shows it; the ring's answer in draw.
void DrawAndShow(BufferRing& ring, const BufferRect& changed, BufferRing::Draw& draw) {
  ASSERT_TRUE(ring.Take(draw));
  ring.Shown(changed);
}

// While the compositor holds every buffer, none is handed out to be drawn
// into; the one it lets go first is next, brought up to the picture from
// the buffer shown last by what changed since it had it.
TEST(BufferRingTest, NeverHandsOutABufferTheCompositorHolds) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  BufferRing::Draw draw;
  int shown[BufferRing::kBuffers];
  for (int i = 0; i < BufferRing::kBuffers; ++i) {
    DrawAndShow(ring, BufferRect{i, 0, 1, 1}, draw);
    shown[i] = draw.buffer;
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);

  EXPECT_FALSE(ring.CanDraw());
  EXPECT_FALSE(ring.Take(draw)) << "a buffer the compositor holds was handed out";

  ring.Released(shown[1]);
  EXPECT_TRUE(ring.CanDraw());
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.buffer, shown[1]);
  EXPECT_EQ(draw.from, shown[2]);
  // It had the picture up to its own frame: the third frame's change.
  EXPECT_TRUE(Same(draw.copy, BufferRect{2, 0, 1, 1}));
  // Asked again before it is shown: the same buffer, already up to date.
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.buffer, shown[1]);
  EXPECT_TRUE(draw.copy.Empty());
}

// Each buffer copies what it lacks of the picture: nothing for the first
// frame after new buffers (it draws everything, and there is nothing to
// copy from), all of it for each other buffer's first turn, afterwards the
// changes of the frames shown since its own.
TEST(BufferRingTest, CopiesWhatChangedSinceTheBufferLastHadThePicture) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  BufferRing::Draw draw;
  BufferRect whole{0, 0, kWidth, kHeight};
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.from, -1);
  EXPECT_TRUE(draw.copy.Empty());
  int first = draw.buffer;
  ring.Shown(whole);
  ring.Released(first);
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.from, first);
  EXPECT_TRUE(Same(draw.copy, whole));
  ring.Shown(BufferRect{20, 20, 5, 5});
  ring.Released(draw.buffer);
  DrawAndShow(ring, BufferRect{30, 30, 5, 5}, draw);
  int third = draw.buffer;
  ring.Released(third);
  // Back to the first buffer, in turn: it lacks the second and third frames' changes.
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.buffer, first);
  EXPECT_EQ(draw.from, third);
  EXPECT_TRUE(Same(draw.copy, BufferRect{20, 20, 15, 15}));

  // New buffers: none has the picture, and the first frame copies nothing.
  ring.Reset(kWidth / 2, kHeight / 2);
  ASSERT_TRUE(ring.Take(draw));
  EXPECT_EQ(draw.from, -1);
  EXPECT_TRUE(draw.copy.Empty());
}

TEST(BufferRingTest, MakesBuffersAnewWhenEitherSideChanges) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  struct Case {
    int width, height;
    bool anew;
  } cases[] = {
      {kWidth, kHeight, false},
      {kWidth, kHeight + 1, true},  // only the height
      {kWidth - 1, kHeight, true},  // only the width
      {kHeight, kWidth, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(ring.NeedsNewBuffers(c.width, c.height), c.anew);
  }
}

// Damage in buffer pixels says each rect as it is, its width and its height
// apart; an older surface is damaged whole, as its points may not be pixels.
TEST(DamageTest, TellsEachRectInBufferPixelsOrTheWholeSurfaceBeforeVersion4) {
  BufferRect changed[] = {{10, 20, 30, 200}, {}, {600, 400, 7, 3}};
  Damage damage = DamageFor(changed, 3, kDamageBufferSince);
  ASSERT_EQ(damage.count, 2);
  EXPECT_TRUE(Same(damage.rects[0], changed[0]));
  EXPECT_TRUE(Same(damage.rects[1], changed[2]));

  damage = DamageFor(changed, 3, kDamageBufferSince - 1);
  ASSERT_EQ(damage.count, 1);
  EXPECT_EQ(damage.rects[0].x, 0);
  EXPECT_EQ(damage.rects[0].y, 0);
  EXPECT_EQ(damage.rects[0].width, INT32_MAX);
  EXPECT_EQ(damage.rects[0].height, INT32_MAX);
}

TEST(DamageTest, MoreRectsThanItHoldsAreDamagedAsOne) {
  BufferRect changed[Damage::kMaxRects + 1];
  for (int i = 0; i <= Damage::kMaxRects; ++i) changed[i] = BufferRect{i * 10, i, 5, 2};
  Damage damage = DamageFor(changed, Damage::kMaxRects + 1, kDamageBufferSince);
  ASSERT_EQ(damage.count, 1);
  EXPECT_TRUE(
      Same(damage.rects[0], BufferRect{0, 0, Damage::kMaxRects * 10 + 5, Damage::kMaxRects + 2}));
}

}  // namespace
}  // namespace hosts::desktop
