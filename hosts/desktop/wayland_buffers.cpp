#include "wayland_buffers.h"

#include <algorithm>
#include <cstdint>

namespace hosts::desktop {

BufferRect Union(const BufferRect& a, const BufferRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  int right = std::max(a.x + a.width, b.x + b.width);
  int bottom = std::max(a.y + a.height, b.y + b.height);
  return BufferRect{left, top, right - left, bottom - top};
}

void BufferRing::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  last_ = kBuffers - 1;
  for (int i = 0; i < kBuffers; ++i) {
    busy_[i] = false;
    stale_[i] = BufferRect{0, 0, width, height};
  }
  held_ = BufferRect{};
}

bool BufferRing::Next(const BufferRect& changed, Frame& frame) {
  for (BufferRect& stale : stale_) stale = Union(stale, changed);
  // The free buffer after the one shown last, so that each rests in turn.
  int chosen = -1;
  for (int step = 1; step <= kBuffers; ++step) {
    int i = (last_ + step) % kBuffers;
    if (!busy_[i]) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    held_ = Union(held_, changed);
    return false;
  }
  frame.buffer = chosen;
  frame.copy = stale_[chosen];
  stale_[chosen] = BufferRect{};
  busy_[chosen] = true;
  last_ = chosen;
  held_ = BufferRect{};
  return true;
}

void BufferRing::Released(int buffer) {
  if (buffer >= 0 && buffer < kBuffers) busy_[buffer] = false;
}

Damage DamageFor(const BufferRect* changed, int count, uint32_t surface_version) {
  Damage damage;
  if (surface_version < kDamageBufferSince) {
    damage.rects[0] = BufferRect{0, 0, INT32_MAX, INT32_MAX};
    damage.count = 1;
    return damage;
  }
  BufferRect all;
  for (int i = 0; i < count; ++i) {
    if (changed[i].Empty()) continue;
    all = Union(all, changed[i]);
    if (damage.count < Damage::kMaxRects) damage.rects[damage.count++] = changed[i];
  }
  // More than fit: one rect around them all.
  if (count > Damage::kMaxRects) {
    damage.rects[0] = all;
    damage.count = 1;
  }
  return damage;
}

}  // namespace hosts::desktop
