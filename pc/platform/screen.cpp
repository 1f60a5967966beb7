/*
 * Keeps changed areas as at most four rectangles that together cover all that was added. Add
 * merges the new one with its neighbours, then stores it or widens another. Bounds folds them into
 * one.
 */
#include "platform/screen.h"

namespace platform {
namespace {

bool Near(ScreenRect a, ScreenRect b) {
  // The + 1 joins neighbours that only touch: x2 = 9 and x1 = 10.
  return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

ScreenRect Union(ScreenRect a, ScreenRect b) {
  return ScreenRect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1, a.x2 > b.x2 ? a.x2 : b.x2,
                    a.y2 > b.y2 ? a.y2 : b.y2};
}

long Area(ScreenRect a) {
  return long{a.x2 - a.x1 + 1} * long{a.y2 - a.y1 + 1};
}

}  // namespace

void DirtyRegion::Add(ScreenRect r) {
  if (r.Empty()) return;
  for (int i = 0; i < count;) {
    if (Near(r, rects[i])) {
      r = Union(r, rects[i]);
      rects[i] = rects[--count];
      // The grown r may now reach rectangles already passed, so the search starts over.
      i = 0;
    } else {
      ++i;
    }
  }
  if (count < kMaxRects) {
    rects[count++] = r;
    return;
  }
  int best = 0;
  // Growth is never negative, so -1 can stand for no candidate yet.
  long best_growth = -1;
  for (int i = 0; i < count; ++i) {
    long growth = Area(Union(r, rects[i])) - Area(rects[i]);
    if (best_growth < 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  rects[best] = Union(r, rects[best]);
}

void DirtyRegion::Add(const DirtyRegion& other) {
  for (int i = 0; i < other.count; ++i) Add(other.rects[i]);
}

ScreenRect DirtyRegion::Bounds() const {
  if (count == 0) return ScreenRect{};
  ScreenRect bounds = rects[0];
  for (int i = 1; i < count; ++i) bounds = Union(bounds, rects[i]);
  return bounds;
}

}  // namespace platform
