// The host of the browser build: the page's canvas, its text panel, its
// pointer and keyboard, and Web Audio. The program's blocking loops run under
// ASYNCIFY: every wait hands the browser its turn until the next input or the
// wait's deadline, whichever comes first, and the browser's event callbacks,
// which run only while the program waits, just queue events and end the wait.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/event_ring.h"
#include "platform/host.h"

namespace hosts::web {

class WebHost : public platform::Host {
 public:
  // Hooks the page's mouse, keyboard and focus events.
  void Start();

  uint64_t NowUs() override;
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override;
  bool OpenWindow() override;
  void CloseWindow() override;
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override;
  uint32_t FrameIntervalUs() override { return kFrameIntervalUs; }
  bool OpenAudio() override;
  void SpeakerTone(uint16_t hz, uint64_t time_us) override;
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) override;
  bool ConsoleOut(const char* bytes, size_t count) override;
  void Shutdown(int exit_code) override;

  // Called by the page's event callbacks.
  void Queue(const platform::HostEvent& event);
  // A press of the screen: a move to the point first when the pointer was
  // elsewhere, as a touch or a pen comes down where the pointer was not.
  void Press(platform::MouseButton button, int16_t x, int16_t y);
  void PointerAt(int16_t x, int16_t y) { pointer_x_ = x, pointer_y_ = y; }
  int16_t pointer_x() const { return pointer_x_; }
  int16_t pointer_y() const { return pointer_y_; }
  bool AnyButtonDown() const { return buttons_down_ != 0; }
  bool ButtonDown(int button_bit) const { return (buttons_down_ & button_bit) != 0; }
  void SetButtonDown(int button_bit, bool down);
  // The page has blitted every change handed over so far.
  void FrameShown();

 private:
  // The page's animation frames come at the display's rate; 60 Hz is the
  // common one, and the page never blits more often than its frames anyway.
  static constexpr uint32_t kFrameIntervalUs = 16667;

  // Lets the browser run until the next input or for ms milliseconds.
  void Sleep(uint32_t ms);
  // The next event for the PC, if one may go now.
  bool TakeEvent(platform::HostEvent& event);
  // Whether a press queued right behind a move still waits for the PC to
  // have read the move (see WaitEvent).
  bool PressHeld();

  // What changed since the page's last blit.
  platform::DirtyRegion unshown_;
  // Input from the page's callbacks, waiting for the PC to take it.
  platform::HostEventQueue events_;
  uint64_t last_sleep_us_ = 0;
  // A move went to the PC, and the polls since that found nothing more.
  bool move_taken_ = false;
  int empty_polls_since_move_ = 0;
  int16_t pointer_x_ = 0;
  int16_t pointer_y_ = 0;
  int buttons_down_ = 0;
  bool audio_asked_ = false;
  bool audio_available_ = false;
  bool window_open_ = false;
};

}  // namespace hosts::web
