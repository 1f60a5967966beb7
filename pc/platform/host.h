// The seam between the emulated PC and whatever runs it: a desktop window, a
// browser tab, or a scripted test host. The PC never includes anything of the
// host's; the host knows nothing of the game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

namespace platform {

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

  // Standard input has ended in text mode while the program waits for a key.
  // A host that can take keys another way (its window, showing the text
  // screen) starts doing so and answers true: the keys come as Key events
  // from then on. False: the end stands, and ends the program.
  virtual bool KeysInstead() { return false; }

  // Called once, last, before the process ends with exit_code: close what is
  // open and put the terminal back as it was.
  virtual void Shutdown(int exit_code) = 0;
};

// The one host the PC runs on. Set before anything of the PC is used.
void SetHost(Host* host);
Host& TheHost();

}  // namespace platform
