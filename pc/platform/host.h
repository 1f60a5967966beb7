// The seam between the emulated PC and whatever runs it: a desktop window, a
// browser tab, or a scripted test host. The PC never includes anything of the
// host's; the host knows nothing of the game.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A rectangle of screen pixels, both corners included. Empty when x1 > x2.
struct ScreenRect {
  int16_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x1 > x2 || y1 > y2; }
};

// The parts of the framebuffer that changed: a few rectangles, kept apart so
// that a moved tile and the move counter are not presented as one large
// area between them.
struct DirtyRegion {
  static constexpr int kMaxRects = 4;
  ScreenRect rects[kMaxRects];
  int count = 0;

  bool Empty() const { return count == 0; }

  void Add(ScreenRect r) {
    if (r.Empty()) return;
    // Whatever it overlaps or touches becomes part of it.
    for (int i = 0; i < count;) {
      if (Near(r, rects[i])) {
        r = Union(r, rects[i]);
        rects[i] = rects[--count];
        i = 0;
      } else {
        ++i;
      }
    }
    if (count < kMaxRects) {
      rects[count++] = r;
      return;
    }
    // Full: it joins the rectangle that grows least by it.
    int best = 0;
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

  void Add(const DirtyRegion& other) {
    for (int i = 0; i < other.count; ++i) Add(other.rects[i]);
  }

 private:
  static bool Near(ScreenRect a, ScreenRect b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
  }
  static ScreenRect Union(ScreenRect a, ScreenRect b) {
    return ScreenRect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1,
                      a.x2 > b.x2 ? a.x2 : b.x2, a.y2 > b.y2 ? a.y2 : b.y2};
  }
  static long Area(ScreenRect a) { return long{a.x2 - a.x1 + 1} * long{a.y2 - a.y1 + 1}; }
};

// What the host hands to the PC. Pointer positions are already screen pixels
// (window pixels divided by the scale, borders removed, clamped to the screen).
enum class HostEventKind : uint8_t {
  PointerMoved,    // x, y
  ButtonPressed,   // button, x, y
  ButtonReleased,  // button, x, y (also for a release outside the window)
  Key,             // char_code, scan_code: the PC's codes (0 and a scan code for extended keys)
  TerminalByte,    // byte: one raw byte read from standard input in text mode
  TerminalEnd,     // standard input reached its end (or failed) in text mode
  FocusLost,       // the window lost the keyboard and the pointer
  Break,           // Ctrl-C / Ctrl-Break, from the terminal or the window
  CloseRequested,  // the window's close button
};

enum class MouseButton : uint8_t { Left = 1, Right = 2, Middle = 3 };

struct HostEvent {
  HostEventKind kind = HostEventKind::PointerMoved;
  int16_t x = 0, y = 0;
  MouseButton button = MouseButton::Left;
  uint8_t char_code = 0, scan_code = 0;
  uint8_t byte = 0;
};

// Events waiting to be taken, oldest first, in a fixed ring of Slots. A full
// ring takes nothing more.
template <int Slots>
class HostEventRing {
 public:
  static constexpr int kSlots = Slots;

  int Count() const { return count_; }
  int Free() const { return kSlots - count_; }
  // The event to be taken next, and the one pushed last; nullptr when empty.
  HostEvent* Oldest() { return count_ == 0 ? nullptr : &slots_[head_]; }
  HostEvent* Newest() { return count_ == 0 ? nullptr : &slots_[(head_ + count_ - 1) % kSlots]; }

  bool Push(const HostEvent& event) {
    if (count_ == kSlots) return false;
    slots_[(head_ + count_) % kSlots] = event;
    ++count_;
    return true;
  }

  bool Pop(HostEvent& event) {
    if (count_ == 0) return false;
    event = slots_[head_];
    DropOldest();
    return true;
  }

  void DropOldest() {
    if (count_ == 0) return;
    head_ = (head_ + 1) % kSlots;
    --count_;
  }

  // Drops the events that keep(event) refuses; the others keep their order.
  template <class Keep>
  void Filter(Keep keep) {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
      const HostEvent event = slots_[(head_ + i) % kSlots];
      if (keep(event)) slots_[(head_ + kept++) % kSlots] = event;
    }
    count_ = kept;
  }

  void Clear() { head_ = count_ = 0; }

 private:
  HostEvent slots_[kSlots] = {};
  int head_ = 0;
  int count_ = 0;
};

// What a host gathers from its window, terminal or page until the PC takes it.
using HostEventQueue = HostEventRing<256>;

// The mouse cursor as the driver wants it shown. The host overlays it when it
// presents a frame; it is never part of the framebuffer.
struct CursorState {
  bool visible = false;
  int16_t x = 0, y = 0;  // hotspot, screen pixels
};

class Host {
 public:
  virtual ~Host() = default;

  // Monotonic time in microseconds. The scripted host's clock moves only when
  // the PC waits.
  virtual uint64_t NowUs() = 0;

  // Returns the next input event at once if one is queued; otherwise waits for
  // one until timeout_us has passed (0: do not wait). False when none came.
  virtual bool WaitEvent(HostEvent& event, uint32_t timeout_us) = 0;

  // Graphics mode. OpenWindow returns false when no graphics can start.
  virtual bool OpenWindow() = 0;
  virtual void CloseWindow() = 0;
  // Shows the framebuffer (640 x 480 palette indices). Only `dirty` changed
  // since the previous call; the cursor may have moved regardless.
  virtual void Present(const uint8_t* framebuffer, const DirtyRegion& dirty,
                       CursorState cursor) = 0;
  // The shortest time between two presents: one display refresh.
  virtual uint32_t FrameIntervalUs() = 0;

  // Audio output, opened at most once. False when the host has none; then the
  // calls below do nothing.
  virtual bool OpenAudio() = 0;
  // PC-speaker square wave: hz > 0 starts a tone at time_us (host clock),
  // hz == 0 stops it at time_us. Tones are placed by these times, so a tone
  // shorter than an audio buffer still sounds whole.
  virtual void SpeakerTone(uint16_t hz, uint64_t time_us) = 0;
  // Plays count 8-bit unsigned mono samples at rate_hz, starting now and
  // replacing whatever the card was playing. The samples are copied.
  virtual void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) = 0;

  // Standard output: exact bytes, flushed. False when the write failed.
  virtual bool ConsoleOut(const char* bytes, size_t count) = 0;

  // Called once, last, before the process ends with exit_code: close what is
  // open and put the terminal back as it was.
  virtual void Shutdown(int exit_code) = 0;
};

// The one host the PC runs on. Set before anything of the PC is used.
void SetHost(Host* host);
Host& TheHost();

}  // namespace platform
