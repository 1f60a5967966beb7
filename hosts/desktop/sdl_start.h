// The start: SDL loaded on a thread of its own while the program writes its
// first lines, the audio output opened there, and on X11 the video set up
// there too; then, in text mode's waits, the hidden window made ready step by
// step, so that graphics only have to show it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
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
  // SDL's video and its functions belong to the starter thread.
  //
  // The audio output's calls that reach the opener; only made here.
  JoinedAudio Audio();
  // What was made ready for the window, now the caller's: the preparation
  // ends. Once the window is closed, SDL's video is no longer started.
  ReadyVideo TakeReadyVideo();
  // At the end: destroys a window made ready but never shown and ends SDL,
  // unless SDL's audio may still run (audio_ended false: the opener was left
  // behind in the sound server), whose end would pull SDL's audio from under it.
  void End(bool audio_ended);

  // Why SDL could not be loaded, once joined; nullptr when it was.
  const char* SdlError() const { return sdl_error_; }

 private:
  // Made ready in text mode's waits, in this order.
  enum class Preparation : uint8_t { StartingVideo, VideoReady, WindowReady, SurfaceReady, Done };

  // On the starter thread: loads SDL, starts the audio output's opener, and
  // sets up the video where it is made ready ahead (video_on_starter_).
  void RunStarter();
  // Joins the starter thread, if it runs; the only join.
  void JoinStarter();

  AudioOutput& audio_;
  std::thread starter_;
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
