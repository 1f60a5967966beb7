#include "sdl_start.h"

#include <strings.h>

#include <cstdlib>

#include "alsa_messages.h"
#include "sdl_library.h"
#include "terminal.h"

namespace hosts::desktop {
namespace {

// The window surface's first touch is split into this many steps.
constexpr int kSurfaceFillBands = 4;

}  // namespace

void SdlStart::Begin() {
  // Only X11 is set up ahead, asked for by DISPLAY: a hidden window there
  // shows nothing, where another driver might take the screen. Any other
  // case is left to graphics start, with SDL's whole choice of drivers.
  const char* display = std::getenv("DISPLAY");
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  bool chosen = wanted != nullptr && *wanted != 0;
  video_on_starter_ =
      display != nullptr && *display != 0 && (!chosen || strcasecmp(wanted, "x11") == 0);
  driver_hint_set_ = video_on_starter_ && !chosen;
  preparation_ = video_on_starter_ ? Preparation::StartingVideo : Preparation::Done;
  // SDL is loaded and its audio, and on X11 its video, set up on a thread of
  // its own while the program writes its first lines and waits in its first
  // probe: nothing else calls SDL meanwhile, and the main thread joins it
  // before it calls SDL (JoinStarter), so that SDL is only ever used by one
  // thread at a time, as X11 allows. The probe's question about the audio
  // output waits only for the audio's part.
  SignalsBlockedForNewThreads blocked;
  starter_ = std::thread([this] { RunStarter(); });
}

void SdlStart::RunStarter() {
  if (sdl::Load(sdl_error_)) {
    sdl_loaded_ = true;
    sdl::SetMainReady();
    // Ctrl-C is ours: a Break for the program, not a quit event.
    sdl::SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window forward is a click of the game too.
    sdl::SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    sdl::SetHint(SDL_HINT_APP_NAME, "Pulvaneta");
    // Wayland cannot move the pointer: SDL fakes a warp (as on going full
    // screen) by locking it, which leaves the pointer and the game's cursor
    // apart for good.
    sdl::SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
  }
  SilenceAlsaMessages();
  audio_.StartOnStarterThread(sdl_loaded_);
  if (!sdl_loaded_ || !video_on_starter_) return;
  if (driver_hint_set_) sdl::SetHint(SDL_HINT_VIDEODRIVER, "x11");
  video_started_ = StartVideo(true);
  video_start_done_.store(true, std::memory_order_release);
}

void SdlStart::JoinStarter() {
  if (!starter_.joinable()) return;
  starter_.join();
  audio_.TakeOverFromStarter();
  if (preparation_ != Preparation::StartingVideo) return;
  if (video_started_) {
    preparation_ = Preparation::VideoReady;
    return;
  }
  // Graphics start tries again with SDL's whole choice of drivers.
  if (driver_hint_set_ && sdl_loaded_) sdl::ResetHint(SDL_HINT_VIDEODRIVER);
  preparation_ = Preparation::Done;
}

AudioOutput& SdlStart::Audio() {
  JoinStarter();
  return audio_;
}

bool SdlStart::PrepareWindowStep() {
  switch (preparation_) {
    case Preparation::StartingVideo:
      if (!video_start_done_.load(std::memory_order_acquire)) return false;
      JoinStarter();
      return true;
    case Preparation::VideoReady:
      hidden_window_ = CreateGameWindow(true);
      preparation_ = hidden_window_ != nullptr ? Preparation::WindowReady : Preparation::Done;
      return true;
    case Preparation::WindowReady:
      hidden_surface_ = sdl::GetWindowSurface(hidden_window_);
      filled_bands_ = 0;
      preparation_ = hidden_surface_ != nullptr ? Preparation::SurfaceReady : Preparation::Done;
      return true;
    case Preparation::SurfaceReady: {
      // The surface's memory, touched now rather than when it is shown, a
      // band a step, so that no step outlasts the wait it is taken in.
      SDL_Surface* surface = hidden_surface_;
      int top = surface->h * filled_bands_ / kSurfaceFillBands;
      int bottom = surface->h * (filled_bands_ + 1) / kSurfaceFillBands;
      SDL_Rect band{0, top, surface->w, bottom - top};
      sdl::FillRect(surface, &band, sdl::MapRGB(surface->format, 0, 0, 0));
      if (++filled_bands_ == kSurfaceFillBands) preparation_ = Preparation::Done;
      return true;
    }
    case Preparation::Done:
      return false;
  }
  return false;
}

ReadyVideo SdlStart::TakeReadyVideo() {
  JoinStarter();
  preparation_ = Preparation::Done;
  ReadyVideo ready{sdl_loaded_, video_started_, hidden_window_};
  // From here the window's: it stops the video when it closes.
  video_started_ = false;
  hidden_window_ = nullptr;
  hidden_surface_ = nullptr;
  return ready;
}

void SdlStart::End() {
  JoinStarter();
  if (hidden_window_ != nullptr) sdl::DestroyWindow(hidden_window_);
  hidden_window_ = nullptr;
  if (sdl_loaded_) sdl::Quit();
  video_started_ = false;
}

}  // namespace hosts::desktop
