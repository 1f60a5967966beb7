// The bookkeeping of the window's shared-memory buffers on Wayland, apart
// from the protocol's calls so that it can be checked without a compositor:
// which buffer a frame goes into, what of it must be copied first, what the
// compositor is told changed, and when the buffers must be made anew.
#pragma once

#include <cstdint>

namespace hosts::desktop {

// A rectangle of buffer pixels.
struct BufferRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The smallest rectangle holding both.
BufferRect Union(const BufferRect& a, const BufferRect& b);

// The buffers the compositor is handed in turn. A buffer it holds (from the
// attach until its release) is never written: the compositor may still be
// reading it.
class BufferRing {
 public:
  static constexpr int kBuffers = 3;

  // Buffers of width x height, none of them holding a picture yet.
  void Reset(int width, int height);
  // Whether the pixels' size differs from the buffers' in either way.
  bool NeedsNewBuffers(int width, int height) const { return width != width_ || height != height_; }

  // What a frame does: the buffer to attach, and the part of it that must
  // be copied from the pixels first (what changed since it last had them).
  struct Frame {
    int buffer = 0;
    BufferRect copy;
  };
  // The changes of a frame; false when the compositor holds every buffer,
  // then the changes are kept for the next frame (Held).
  bool Next(const BufferRect& changed, Frame& frame);
  // The compositor has let go of the buffer.
  void Released(int buffer);
  // Changes no attached buffer shows yet, waiting for a buffer.
  bool Held() const { return !held_.Empty(); }
  // Those changes, to be told to the compositor with the frame that shows them.
  BufferRect HeldChanges() const { return held_; }

 private:
  int width_ = 0, height_ = 0;
  int last_ = kBuffers - 1;
  bool busy_[kBuffers] = {};
  BufferRect stale_[kBuffers];  // what changed since each last had the pixels
  BufferRect held_;
};

// The damage of a frame, as the surface of VERSION takes it: each changed
// rect in buffer pixels (damage_buffer, from version 4), or before that the
// whole surface, whose points a buffer scale may divide.
struct Damage {
  static constexpr int kMaxRects = 16;
  BufferRect rects[kMaxRects];
  int count = 0;
};
Damage DamageFor(const BufferRect* changed, int count, uint32_t surface_version);
// The version from which a surface takes damage in buffer pixels.
constexpr uint32_t kDamageBufferSince = 4;

}  // namespace hosts::desktop
