/*
 * Turns frames through a ring of buffers: Take picks a free one and says what to copy into it,
 * Shown marks it held and adds the frame's changes to what the others lack, and Released frees it.
 * A release touches only the busy mark, so what a buffer lacks goes on adding up whether it is
 * held or free. DamageFor keeps no state and turns a frame's changed rects into what the surface
 * is told.
 */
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
  // With the last index standing as the one shown last, the first Take tries (2 + 1) % 3, buffer
  // 0.
  last_ = kBuffers - 1;
  shown_ = false;
  taken_ = -1;
  for (int i = 0; i < kBuffers; ++i) {
    busy_[i] = false;
    stale_[i] = BufferRect{0, 0, width, height};
  }
}

bool BufferRing::Take(Draw& draw) {
  if (taken_ >= 0) {
    draw = Draw{taken_, last_, BufferRect{}};
    return true;
  }
  // The free buffer after the one shown last, so that each rests in turn.
  for (int step = 1; step <= kBuffers; ++step) {
    int i = (last_ + step) % kBuffers;
    if (busy_[i]) continue;
    draw.buffer = i;
    draw.from = shown_ ? last_ : -1;
    draw.copy = shown_ ? stale_[i] : BufferRect{};
    // Cleared at once, as the caller makes the copy now; from here on only other buffers' frames
    // add to it.
    stale_[i] = BufferRect{};
    taken_ = i;
    return true;
  }
  return false;
}

void BufferRing::Shown(const BufferRect& changed) {
  if (taken_ < 0) return;
  for (int i = 0; i < kBuffers; ++i) {
    if (i != taken_) stale_[i] = Union(stale_[i], changed);
  }
  busy_[taken_] = true;
  last_ = taken_;
  taken_ = -1;
  shown_ = true;
}

void BufferRing::Released(int buffer) {
  if (buffer >= 0 && buffer < kBuffers) busy_[buffer] = false;
}

bool BufferRing::CanDraw() const {
  if (taken_ >= 0) return true;
  for (bool busy : busy_) {
    if (!busy) return true;
  }
  return false;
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
