// The desktop host: an SDL window drawn in software, SDL audio, and the
// terminal the game was started from. The host's calls go to its parts: the
// start (sdl_start.h), the events and the wait (event_intake.h), the window
// (game_window.h) and the sound (audio_output.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio_output.h"
#include "console_window.h"
#include "event_intake.h"
#include "game_window.h"
#include "host_clock.h"
#include "platform/host.h"
#include "sdl_start.h"

namespace hosts::desktop {

class SdlHost final : public platform::Host {
 public:
  // Takes the terminal (signal handlers, raw keys) and starts loading SDL on
  // a thread of its own. Call once, before the PC runs.
  void Start();

  uint64_t NowUs() override { return clock_.NowUs(); }
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    return events_.Wait(event, timeout_us);
  }
  bool OpenWindow() override;
  void CloseWindow() override;
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override {
    window_.Present(framebuffer, dirty, cursor);
  }
  uint32_t FrameIntervalUs() override { return window_.FrameIntervalUs(); }
  bool OpenAudio() override { return audio_.Available(); }
  void SpeakerTone(uint16_t hz, uint64_t time_us) override {
    start_.Audio().SpeakerTone(hz, time_us);
  }
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) override {
    start_.Audio().PlaySamples(samples, count, rate_hz);
  }
  bool ConsoleOut(const char* bytes, size_t count) override;
  bool KeysInstead() override;
  void Shutdown(int exit_code) override;

 private:
  // Shows the window (made ready meanwhile, or made now); false when there
  // is none to show, and why is said at the end: for names what it was for.
  bool ShowWindow(const char* for_what);

  HostClock clock_;
  AudioOutput audio_{clock_};
  GameWindow window_{clock_};
  SdlStart start_{audio_};
  EventIntake events_{clock_, start_, audio_, window_};
  ConsoleWindow console_{window_};
  const char* no_window_for_ = nullptr;  // what wanted a window and got none
};

}  // namespace hosts::desktop
