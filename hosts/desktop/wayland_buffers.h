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

// The buffers the compositor is handed in turn, each frame drawn straight
// into one: the buffer shown last holds the picture, and the next one is
// brought up to it by a copy of what it lacks before the frame's changes
// are drawn. A buffer the compositor holds (from the attach until its
// release) is never written: the compositor may still be reading it.
class BufferRing {
 public:
  static constexpr int kBuffers = 3;

  // Buffers of width x height, none of them holding a picture yet.
  void Reset(int width, int height);
  // Whether the pixels' size differs from the buffers' in either way.
  bool NeedsNewBuffers(int width, int height) const { return width != width_ || height != height_; }

  // The buffer the next frame is drawn into, and the part of it to copy
  // from the buffer shown last (from) first: what changed since it last had
  // the picture. From is -1 until a buffer is shown after Reset: the first
  // frame draws everything. Asked again before Shown, the same buffer, with
  // nothing to copy.
  struct Draw {
    int buffer = 0;
    int from = -1;
    BufferRect copy;
  };
  // False while the compositor holds every buffer.
  bool Take(Draw& draw);
  // The buffer taken is handed to the compositor, changed in CHANGED since
  // it was taken.
  void Shown(const BufferRect& changed);
  // The compositor has let go of the buffer.
  void Released(int buffer);
  // Whether a buffer is taken, or free to be.
  bool CanDraw() const;

 private:
  int width_ = 0, height_ = 0;
  int last_ = kBuffers - 1;
  bool shown_ = false;  // since Reset
  int taken_ = -1;
  bool busy_[kBuffers] = {};
  BufferRect stale_[kBuffers];  // where each differs from the buffer shown last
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
