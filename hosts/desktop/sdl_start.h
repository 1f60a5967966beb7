// The start: SDL loaded on a thread of its own while the program writes its
// first lines, the audio output opened there, and on X11 the video set up
// there too; then, in text mode's waits, the hidden window made ready step by
// step, so that graphics only have to show it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio_output.h"
#include "game_window.h"

namespace hosts::desktop {

class SdlStart {
 public:
  explicit SdlStart(AudioOutput& audio) : audio_(audio) {}

  // Starts the starter thread. Call once, before the PC runs.
  void Begin();

  // One step of making the window ready while text mode waits; false when
  // there is nothing (more) to do. Each step takes a few milliseconds.
  bool PrepareWindowStep();

  // The main thread reaches SDL only through the three calls below. Each
  // first joins the starter if it still runs (JoinStarter), since until then
  // SDL's video and its functions belong to the starter thread. Where the
  // starter has not ended in time, they reach no SDL.
  //
  // The audio output's calls that reach the opener; only made here. None
  // reach it while the starter is not joined.
  JoinedAudio Audio();
  // What was made ready for the window, now the caller's: the preparation
  // ends. Once the window is closed, SDL's video is no longer started.
  // Nothing (no SDL, no window) while the starter is not joined.
  ReadyVideo TakeReadyVideo();
  // At the end: destroys a window made ready but never shown and ends SDL,
  // unless SDL's audio may still run (audio_ended false: the opener was left
  // behind in the sound server), whose end would pull SDL's audio from under it.
  void End(bool audio_ended);

  // Why SDL could not be loaded, once joined; nullptr when it was, or while
  // the starter is not joined.
  const char* SdlError() const { return joined_ ? sdl_error_ : nullptr; }
  // Whether the starter was given up on: it had not ended this long after
  // the start (StarterStalled) and has not since.
  bool StarterStalled() const { return starter_stalled_ && !joined_; }

  // How long after Begin the main thread waits for the starter to end. The
  // starter waits on the X server (the video's start) and on the session
  // bus (SDL's start), neither of which has a bound of its own we can set:
  // libdbus waits 25 s for a stalled bus, Xlib for ever for a stopped server.
  static constexpr auto kStarterWait = std::chrono::seconds(5);
  // At the quit the starter is waited for no longer than this from then.
  static constexpr auto kStarterEndWait = std::chrono::milliseconds(250);

  // The quit: from now on the starter is waited for up to kStarterEndWait.
  void Ending();

 private:
  // Made ready in text mode's waits, in this order.
  enum class Preparation : uint8_t { StartingVideo, VideoReady, WindowReady, SurfaceReady, Done };

  // On the starter thread: loads SDL, starts the audio output's opener, and
  // sets up the video where it is made ready ahead (video_on_starter_).
  void RunStarter();
  // Joins the starter thread, if it runs; the only join. Waits for it to
  // end up to kStarterWait after Begin, and not past an interrupt (which the
  // program then acts on as without a stall); false when it has not ended.
  // A starter given up on is left to run (detached), and joined once it has
  // ended.
  bool JoinStarter();
  // On the starter, its last step: tells the main thread it has ended.
  void MarkStarterEnded();

  AudioOutput& audio_;
  std::thread starter_;
  std::chrono::steady_clock::time_point starter_deadline_;
  std::mutex starter_lock_;
  std::condition_variable starter_wake_;
  bool starter_ended_ = false;  // under starter_lock_
  // The main thread's.
  bool joined_ = true;  // no starter runs before Begin
  bool starter_stalled_ = false;
  bool video_on_starter_ = false;  // the starter sets up X11's video too
  bool driver_hint_set_ = false;   // SDL_HINT_VIDEODRIVER set to X11 for it
  std::atomic<bool> video_start_done_{false};

  // Written by the starter, read after the join.
  bool sdl_loaded_ = false;
  const char* sdl_error_ = nullptr;
  bool video_started_ = false;

  Preparation preparation_ = Preparation::Done;
  SDL_Window* hidden_window_ = nullptr;
  SDL_Surface* hidden_surface_ = nullptr;  // its surface, filled band by band
  int filled_bands_ = 0;
};

}  // namespace hosts::desktop
