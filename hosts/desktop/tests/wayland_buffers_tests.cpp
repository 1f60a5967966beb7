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

// While the compositor holds every buffer, none is written: the frame's
// changes wait, and go with the next frame into the buffer released first,
// together with everything that buffer has not had yet.
TEST(BufferRingTest, NeverWritesABufferTheCompositorHolds) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  BufferRing::Frame frame;
  int attached[BufferRing::kBuffers];
  for (int i = 0; i < BufferRing::kBuffers; ++i) {
    ASSERT_TRUE(ring.Next(BufferRect{i, 0, 1, 1}, frame));
    attached[i] = frame.buffer;
  }
  EXPECT_NE(attached[0], attached[1]);
  EXPECT_NE(attached[1], attached[2]);
  EXPECT_NE(attached[0], attached[2]);

  BufferRect waiting{100, 200, 30, 40};
  EXPECT_FALSE(ring.Next(waiting, frame)) << "a buffer the compositor holds was handed out";
  EXPECT_TRUE(ring.Held());
  EXPECT_TRUE(Same(ring.HeldChanges(), waiting));

  ring.Released(attached[1]);
  ASSERT_TRUE(ring.Next(BufferRect{}, frame));
  EXPECT_EQ(frame.buffer, attached[1]);
  // It had the pixels up to its own frame: what came after, and the waiting change.
  EXPECT_TRUE(Same(frame.copy, Union(BufferRect{2, 0, 1, 1}, waiting)));
  EXPECT_FALSE(ring.Held());
}

// Each buffer copies what changed since it last had the pixels: all of them
// the first time, afterwards the changes of the frames since.
TEST(BufferRingTest, CopiesWhatChangedSinceTheBufferLastHadThePixels) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  BufferRing::Frame frame;
  BufferRect whole{0, 0, kWidth, kHeight};
  ASSERT_TRUE(ring.Next(BufferRect{10, 10, 5, 5}, frame));
  EXPECT_TRUE(Same(frame.copy, whole));
  int first = frame.buffer;
  ring.Released(first);
  ASSERT_TRUE(ring.Next(BufferRect{20, 20, 5, 5}, frame));
  EXPECT_TRUE(Same(frame.copy, whole));
  ring.Released(frame.buffer);
  ASSERT_TRUE(ring.Next(BufferRect{30, 30, 5, 5}, frame));
  ring.Released(frame.buffer);
  // Back to the first buffer, in turn: it lacks the second and third frames' changes.
  ASSERT_TRUE(ring.Next(BufferRect{}, frame));
  EXPECT_EQ(frame.buffer, first);
  EXPECT_TRUE(Same(frame.copy, BufferRect{20, 20, 15, 15}));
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
