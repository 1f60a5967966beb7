/*
 * Plays the part of a PC for a test run: input comes from a timed script and output is kept in
 * fields the test can read. The helpers turn clicks, keys and bytes into events and pass them to
 * At, which holds one queue sorted by time. WaitEvent takes from that queue and moves the virtual
 * clock, either to the event it delivers or past the timeout. The output calls record what they
 * are given, with sound dropped until OpenAudio has succeeded. A run begins with PowerOn, which
 * resets the machine and the globals before it installs the host.
 */
#include "support/scripted_host.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "shell/startup.h"

namespace testing_host {

using platform::HostEvent;
using platform::HostEventKind;

void ScriptedHost::At(uint64_t time_ms, const HostEvent& event) {
  uint64_t t = time_ms * 1000;
  // Stable: after every event at the same time or earlier.
  auto it = std::upper_bound(script_.begin(), script_.end(), t,
                             [](uint64_t value, const Timed& e) { return value < e.time_us; });
  script_.insert(it, Timed{t, event});
  last_script_us_ = std::max(last_script_us_, t);
}

namespace {

// A pointer event at (x, y); a motion carries a button too, which nothing reads.
HostEvent PointerEvent(HostEventKind kind, int16_t x, int16_t y,
                       platform::MouseButton button = platform::MouseButton::Left) {
  HostEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}

}  // namespace

void ScriptedHost::MoveTo(uint64_t time_ms, int16_t x, int16_t y) {
  At(time_ms, PointerEvent(HostEventKind::PointerMoved, x, y));
}

void ScriptedHost::Press(uint64_t time_ms, int16_t x, int16_t y, platform::MouseButton button) {
  At(time_ms, PointerEvent(HostEventKind::ButtonPressed, x, y, button));
}

void ScriptedHost::Release(uint64_t time_ms, int16_t x, int16_t y, platform::MouseButton button) {
  At(time_ms, PointerEvent(HostEventKind::ButtonReleased, x, y, button));
}

// All three share one time, so their order rests on At putting later additions behind earlier
// ones.
void ScriptedHost::Click(uint64_t time_ms, int16_t x, int16_t y) {
  MoveTo(time_ms, x, y);
  Press(time_ms, x, y);
  Release(time_ms, x, y);
}

void ScriptedHost::Key(uint64_t time_ms, uint8_t char_code, uint8_t scan_code) {
  HostEvent e;
  e.kind = HostEventKind::Key;
  e.char_code = char_code;
  e.scan_code = scan_code;
  At(time_ms, e);
}

// Each byte becomes an event of its own, so the program may take part of the text and leave the
// rest queued.
void ScriptedHost::TerminalBytes(uint64_t time_ms, const std::string& bytes) {
  for (char c : bytes) {
    HostEvent e;
    e.kind = HostEventKind::TerminalByte;
    e.byte = static_cast<uint8_t>(c);
    At(time_ms, e);
  }
}

void ScriptedHost::TerminalEnd(uint64_t time_ms) {
  Simple(time_ms, HostEventKind::TerminalEnd);
}

void ScriptedHost::Simple(uint64_t time_ms, HostEventKind kind) {
  HostEvent e;
  e.kind = kind;
  At(time_ms, e);
}

// Gives true with an event, or false when the timeout passes. Events the current mode can't take
// are skipped but stay queued; one that is overdue when its mode comes is delivered at once,
// without turning the clock back.
bool ScriptedHost::WaitEvent(HostEvent& event, uint32_t timeout_us) {
  if (now_us != instant_us_) {
    instant_us_ = now_us;
    polls_at_this_instant_ = 0;
  }
  // Calls that deliver an event count too; with a limit of 10000, the 10001st call at one instant
  // throws.
  if (++polls_at_this_instant_ > spin_limit_polls) {
    throw ProgramSpins("the program polled " + std::to_string(polls_at_this_instant_) +
                       " times at " + std::to_string(now_us / 1000) +
                       " ms without the clock moving: a wait that spins");
  }
  // Terminal input exists only in text mode and window input only in
  // graphics mode, as on the real hosts: the other kind waits in its queue.
  auto usable = [this](const Timed& t) {
    bool terminal =
        t.event.kind == HostEventKind::TerminalByte || t.event.kind == HostEventKind::TerminalEnd;
    // Break is neither terminal nor window input, so it gets through in both modes.
    bool window = !terminal && t.event.kind != HostEventKind::Break;
    if (terminal) return !window_open;
    if (window) return window_open || keys_from_window;
    return true;
  };
  auto next = std::find_if(script_.begin(), script_.end(), usable);
  // An event right at the deadline still counts: at 100000 us with a timeout of 50000, one at
  // 150000 is delivered and the clock stops there.
  if (next != script_.end() && next->time_us <= now_us + timeout_us) {
    if (next->time_us > now_us) {
      waited_us += next->time_us - now_us;
      now_us = next->time_us;
    }
    event = next->event;
    script_.erase(next);
    return true;
  }
  // A pure poll leaves the clock alone, so a loop of these ends at the spin limit above.
  if (timeout_us == 0) return false;
  ++wait_calls;
  now_us += timeout_us + late_wake_us;
  waited_us += timeout_us + late_wake_us;
  // Measured from the latest time ever scripted, taken or not: a last event at 100 ms and a limit
  // of 5000000 us allow waits up to 5100 ms. An empty script counts from zero.
  if (now_us > last_script_us_ + idle_limit_us) {
    throw ScriptExhausted("the program still waits after the end of its script, at " +
                          std::to_string(now_us / 1000) + " ms");
  }
  return false;
}

bool ScriptedHost::KeysInstead() {
  ++keys_instead_asked;
  keys_from_window = keys_instead && window_available;
  return keys_from_window;
}

bool ScriptedHost::OpenWindow() {
  if (!window_available) return false;
  window_open = true;
  ++window_opens;
  // Present writes into this buffer without resizing it, so it must have its full size first.
  presented.assign(platform::kScreenWidth * platform::kScreenHeight, 0);
  return true;
}

void ScriptedHost::CloseWindow() {
  window_open = false;
}

void ScriptedHost::Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                           platform::CursorState cursor) {
  ++presents;
  // Copies just the dirty rectangles, both edges included, so a change left out of them stays
  // stale in presented.
  for (int i = 0; i < dirty.count; ++i) {
    const platform::ScreenRect& r = dirty.rects[i];
    for (int y = r.y1; y <= r.y2; ++y) {
      std::memcpy(&presented[y * platform::kScreenWidth + r.x1],
                  &framebuffer[y * platform::kScreenWidth + r.x1],
                  static_cast<size_t>(r.x2 - r.x1 + 1));
    }
  }
  presented_cursor = cursor;
}

bool ScriptedHost::OpenAudio() {
  if (!audio_available) return false;
  audio_open = true;
  return true;
}

void ScriptedHost::SpeakerTone(uint16_t hz, uint64_t time_us) {
  if (!audio_open) return;
  tones.push_back(ToneEvent{hz, time_us});
}

void ScriptedHost::PlaySamples(const uint8_t* data, size_t count, double rate_hz) {
  if (!audio_open) return;
  // Stamped with the host's clock, whereas a tone keeps the time its caller passed.
  samples.push_back(SamplesEvent{std::vector<uint8_t>(data, data + count), rate_hz, now_us});
}

bool ScriptedHost::ConsoleOut(const char* bytes, size_t count) {
  if (console_fails) return false;
  console.append(bytes, count);
  return true;
}

void ScriptedHost::Shutdown(int exit_code) {
  window_open = false;
  shutdown_code = exit_code;
}

// Leaves the host's script, clock and captures as they are, so input can be scripted beforehand.
void PowerOn(ScriptedHost& host) {
  platform::ResetMachine();
  platform::SetPowerOnColor(host.power_on_color);
  ZeroProgramState();
  platform::SetHost(&host);
}

void PowerOnWithGraphics(ScriptedHost& host) {
  PowerOn(host);
  int16_t driver = Detect;
  int16_t mode = 0;
  InitGraph(driver, mode, "");
}

int RunScenario(ScriptedHost& host, platform::PortHook* card) {
  PowerOn(host);
  platform::SetPortHook(card);
  return platform::RunProgram(PulvanetaMain);
}

}  // namespace testing_host
