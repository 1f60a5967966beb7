// The host's events: taken in from SDL, from Xlib past SDL (the X11
// shortcut), and from the terminal, into one queue; and the wait for them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "audio_output.h"
#include "button_place.h"
#include "game_window.h"
#include "host_clock.h"
#include "platform/event_ring.h"
#include "platform/host.h"
#include "sdl_start.h"

namespace hosts::desktop {

class EventIntake {
 public:
  EventIntake(const HostClock& clock, SdlStart& start, AudioOutput& audio, GameWindow& window)
      : clock_(clock), start_(start), audio_(audio), window_(window) {}

  // The host's WaitEvent: the next event, or false once timeout_us passed.
  // Meanwhile text mode's waits make the window ready, and the audio output
  // rests when silent.
  bool Wait(platform::HostEvent& event, uint32_t timeout_us);

  // The window was just shown: the pointer's state starts again, from where
  // the system's pointer is.
  void WindowOpened();
  // The window is about to close: a held mouse is let go.
  void WindowClosing();
  // The window has closed: what it had sent belongs to graphics mode.
  void WindowClosed();

  // Standard input has ended without a byte, and is no terminal: nothing
  // there could ever answer (the /dev/null a desktop menu gives, an empty
  // file or pipe).
  bool InputGaveNothing() const;

 private:
  static constexpr size_t kReadChunk = 64;

  void Queue(const platform::HostEvent& event) { queue_.Push(event); }
  void QueueSimple(platform::HostEventKind kind);
  void QueueKey(uint8_t char_code, uint8_t scan_code);
  void QueuePointer(platform::HostEventKind kind, int window_x, int window_y,
                    platform::MouseButton button);
  void ReadTerminal(uint64_t timeout_us);

  // Reads the display connection and takes the window's events into our queue.
  void PumpWindowEvents();
  // Takes the pointer motions at the front of Xlib's queue into ours, and
  // has SDL's pump take whatever comes behind them.
  void TakeXlibMotions(X11Source source);
  // The X11 shortcut's sleep, up to sleep_us (none when 0), and what came.
  void WaitForDisplay(uint64_t sleep_us, uint64_t now);
  // Takes what SDL has queued already, without reading the connection.
  void TakeSdlQueue();
  void TakeSdlEvent(const SDL_Event& event);
  void TakeButton(const SDL_MouseButtonEvent& button, bool down);
  void TakeKeyDown(const SDL_KeyboardEvent& key);
  void TakeText(const char* text);
  void TakeWindowEvent(const SDL_WindowEvent& window_event);
  // The window's size or place changed (full screen, a window manager's
  // move): the pointer stands still over another point of it, and no motion
  // says so. Its place is taken from the system.
  void PlacePointerAfterChange();
  // The pointer's place read again: a motion queued when it differs.
  void RecheckPointer();

  const HostClock& clock_;
  SdlStart& start_;
  AudioOutput& audio_;
  GameWindow& window_;

  platform::HostEventQueue queue_;
  bool terminal_ended_ = false;
  bool terminal_gave_bytes_ = false;
  uint64_t last_pump_us_ = 0;

  uint32_t buttons_held_ = 0;
  // The pointer's last place in the window, from SDL's motions and from the
  // ones taken past SDL (TakeXlibMotions), which SDL's own idea of it misses.
  bool pointer_known_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  uint64_t pointer_recheck_until_us_ = 0;  // after a change of the window
  // Where the X server's events last put the pointer (the crossings and core
  // motions SDL is about to take, the motions taken past SDL), for a button
  // SDL sends with no window (PlaceButton).
  bool told_over_window_ = false;
  WindowPoint told_;
  // SDL's motion made of the last press's own place is still to come.
  bool skip_press_motion_ = false;
  // The screen point the last pointer event queued told the game.
  int16_t queued_x_ = 0;
  int16_t queued_y_ = 0;

  // Keys: the scan code of the last key pressed, for the text it types, and
  // whether that key was taken whole, so that its text must not count again.
  uint8_t text_scan_code_ = 0;
  bool swallow_text_ = false;
};

}  // namespace hosts::desktop
