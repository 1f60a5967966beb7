// A host for tests: a virtual clock that moves only when the PC waits, input
// scripted at given times, and everything the PC puts out captured.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/ports.h"

namespace testing_host {

// The program waited longer than the script allows: it would hang.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The program polled the host many times while its clock stood still: a wait
// that spins instead of waiting would never let the clock move.
struct ProgramSpins : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneEvent {
  uint16_t hz;
  uint64_t time_us;
};

struct SamplesEvent {
  std::vector<uint8_t> samples;
  double rate_hz;
  uint64_t time_us;
};

class ScriptedHost : public platform::Host {
 public:
  // Settings of the machine, before the run.
  bool window_available = true;
  bool audio_available = true;
  bool console_fails = false;
  // Keys can come from the window in text mode once standard input has
  // ended (KeysInstead), as from a window that shows the text screen.
  bool keys_instead = false;
  // How long the program may go on waiting after the last scripted event.
  uint64_t idle_limit_us = 5'000'000;
  uint32_t frame_interval_us = 16'667;
  // How many polls may come at one instant of the clock before the program
  // counts as spinning. Every test of the suite stays under a hundred (a
  // burst of input at one instant costs a few polls an event); a spinning
  // loop passes this in a few milliseconds.
  uint64_t spin_limit_polls = 10'000;
  // What the screen holds when graphics start (black on the PC); another
  // colour shows which pixels the program never drew.
  uint8_t power_on_color = 0;

  // The script. Times are milliseconds of the virtual clock, from the start;
  // events at the same time keep the order in which they were added. Every
  // helper below adds through At, so a host that keeps its script another way
  // overrides At and WaitEvent.
  virtual void At(uint64_t time_ms, const platform::HostEvent& event);
  void MoveTo(uint64_t time_ms, int16_t x, int16_t y);
  void Press(uint64_t time_ms, int16_t x, int16_t y,
             platform::MouseButton button = platform::MouseButton::Left);
  void Release(uint64_t time_ms, int16_t x, int16_t y,
               platform::MouseButton button = platform::MouseButton::Left);
  // Press and release at the same instant, as a touchpad tap arrives.
  void Click(uint64_t time_ms, int16_t x, int16_t y);
  void Key(uint64_t time_ms, uint8_t char_code, uint8_t scan_code = 0);
  void Escape(uint64_t time_ms) { Key(time_ms, 27, 1); }
  void TerminalBytes(uint64_t time_ms, const std::string& bytes);
  void TerminalEnd(uint64_t time_ms);
  void Simple(uint64_t time_ms, platform::HostEventKind kind);

  // What came out.
  std::string console;
  std::vector<ToneEvent> tones;
  std::vector<SamplesEvent> samples;
  int presents = 0;
  std::vector<uint8_t> presented;  // the last presented frame, without the cursor
  platform::CursorState presented_cursor;
  bool window_open = false;
  int keys_instead_asked = 0;
  bool keys_from_window = false;  // KeysInstead has said yes
  int window_opens = 0;
  bool audio_open = false;
  int shutdown_code = -1;
  uint64_t now_us = 0;
  uint64_t waited_us = 0;   // virtual time spent in waits that had a timeout
  uint64_t wait_calls = 0;  // waits that could have blocked (timeout > 0)
  // A busy machine: a wait that times out ends this much late.
  uint64_t late_wake_us = 0;

  // Scripted events the program has not taken yet.
  size_t ScriptLeft() const { return script_.size(); }

  uint64_t NowUs() override { return now_us; }
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override;
  bool OpenWindow() override;
  void CloseWindow() override;
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override;
  uint32_t FrameIntervalUs() override { return frame_interval_us; }
  bool OpenAudio() override;
  void SpeakerTone(uint16_t hz, uint64_t time_us) override;
  void PlaySamples(const uint8_t* data, size_t count, double rate_hz) override;
  bool ConsoleOut(const char* bytes, size_t count) override;
  bool KeysInstead() override;
  void Shutdown(int exit_code) override;

 private:
  struct Timed {
    uint64_t time_us;
    platform::HostEvent event;
  };
  std::deque<Timed> script_;
  uint64_t polls_at_this_instant_ = 0;
  uint64_t instant_us_ = 0;
  uint64_t last_script_us_ = 0;
};

// The machine at power-on running on host, with the program's globals at
// zero and the screen's power-on colour host.power_on_color.
void PowerOn(ScriptedHost& host);
// As PowerOn, then graphics up, as during play without the program's start.
void PowerOnWithGraphics(ScriptedHost& host);

// Runs the whole program on host from power-on in the current directory,
// with card (when given) answering every port in place of the emulated
// devices; returns its exit code. Throws ScriptExhausted when it would hang
// and ProgramSpins when it polls without letting the clock move.
int RunScenario(ScriptedHost& host, platform::PortHook* card = nullptr);

// Every global of the program back to zero, as at the start of a run.
void ZeroProgramState();

}  // namespace testing_host
