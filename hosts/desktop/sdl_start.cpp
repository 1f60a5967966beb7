#include "sdl_start.h"

#include <pthread.h>
#include <signal.h>
#include <strings.h>

#include <cstdlib>

#include "alsa_messages.h"
#include "sdl_library.h"
#include "terminal.h"

namespace hosts::desktop {
namespace {

// The window surface's first touch is split into this many steps.
constexpr int kSurfaceFillBands = 4;

// The join looks this often whether an interrupt came while it waits.
constexpr auto kJoinSlice = std::chrono::milliseconds(10);

// The signal mask the game was started with, before its threads blocked the
// terminal's signals.
sigset_t mask_at_start;

// A process a library forks from one of the game's threads (a session bus,
// a sound server started on demand, their helpers) starts with the mask the
// game was given, not the thread's: a child with the terminal's signals
// blocked would survive SIGTERM, and outlive the game.
void RestoreMaskInChild() {
  pthread_sigmask(SIG_SETMASK, &mask_at_start, nullptr);
}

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
  // Read before any thread of the game blocks a signal: the mask it was given.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask_at_start);
  pthread_atfork(nullptr, nullptr, RestoreMaskInChild);
  // SDL is loaded, and on X11 its video set up, on a thread of its own while
  // the program writes its first lines and waits in its first probe; the
  // audio output is opened on the opener's thread, which the starter starts.
  // The main thread calls no SDL until it has joined the starter
  // (JoinStarter). The probe's question about the audio output waits only
  // for the opener's first open. See this folder's README.md for the threads.
  //
  // Both keep the game's signal mask: libdbus, whose bus connection SDL's
  // start makes here, gives the process it forks (dbus-launch) its caller's
  // mask again, past any fork handler. A signal taken on either only counts
  // and wakes the main thread, or ends the game, as on the main thread.
  joined_ = false;
  starter_deadline_ = std::chrono::steady_clock::now() + kStarterWait;
  starter_ = std::thread([this] {
    RunStarter();
    MarkStarterEnded();
  });
}

void SdlStart::MarkStarterEnded() {
  {
    std::lock_guard lock(starter_lock_);
    starter_ended_ = true;
  }
  // Nothing of this object is touched after this: a starter given up on
  // runs detached, and the main thread may go on without it.
  starter_wake_.notify_all();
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
    // Set before the opener reads SDL's hints beside this thread.
    if (driver_hint_set_) sdl::SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL's own start (its clock, its bus connection) and its event queue,
    // made once here, so that the opener's and the video's starts do not
    // both make them at once: SDL 2 starts the events with the audio too,
    // and ends them again when the audio fails to start (no sound card),
    // which beside the video's start may end them under it.
    sdl::InitSubSystem(SDL_INIT_EVENTS);
  }
  SilenceAlsaMessages();
  audio_.StartOpener(sdl_loaded_);
  if (!sdl_loaded_) return;
  if (video_on_starter_) video_started_ = StartVideo(true);
  // SDL's state for this thread (its error text), which SDL frees only for
  // the threads it makes itself.
  sdl::TLSCleanup();
  video_start_done_.store(true, std::memory_order_release);
}

bool SdlStart::JoinStarter() {
  if (joined_) return true;
  {
    std::unique_lock lock(starter_lock_);
    while (!starter_ended_ && !InterruptPending() &&
           std::chrono::steady_clock::now() < starter_deadline_) {
      starter_wake_.wait_for(lock, kJoinSlice);
    }
    if (!starter_ended_) {
      if (std::chrono::steady_clock::now() >= starter_deadline_) starter_stalled_ = true;
      // Left to run: its thread is not joined at the end, where the process
      // ends with _exit (SdlHost::Shutdown).
      if (starter_.joinable()) starter_.detach();
      preparation_ = Preparation::Done;
      return false;
    }
  }
  // Ended: what it wrote is the main thread's now (the lock's order).
  if (starter_.joinable()) starter_.join();
  joined_ = true;
  if (preparation_ != Preparation::StartingVideo) return true;
  if (video_started_) {
    preparation_ = Preparation::VideoReady;
    return true;
  }
  // Graphics start tries again with SDL's whole choice of drivers.
  if (driver_hint_set_ && sdl_loaded_) sdl::ResetHint(SDL_HINT_VIDEODRIVER);
  preparation_ = Preparation::Done;
  return true;
}

void SdlStart::Ending() {
  auto end_by = std::chrono::steady_clock::now() + kStarterEndWait;
  if (end_by < starter_deadline_) starter_deadline_ = end_by;
}

JoinedAudio SdlStart::Audio() {
  return JoinedAudio(JoinStarter() ? &audio_ : nullptr);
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
  if (!JoinStarter()) return ReadyVideo{};
  preparation_ = Preparation::Done;
  ReadyVideo ready{sdl_loaded_, video_started_, hidden_window_};
  // From here the window's: it stops the video when it closes.
  video_started_ = false;
  hidden_window_ = nullptr;
  hidden_surface_ = nullptr;
  return ready;
}

void SdlStart::End(bool audio_ended) {
  // A starter still in SDL: nothing of SDL is ended under it.
  if (!JoinStarter()) return;
  if (hidden_window_ != nullptr) sdl::DestroyWindow(hidden_window_);
  hidden_window_ = nullptr;
  if (sdl_loaded_ && audio_ended) sdl::Quit();
  video_started_ = false;
}

}  // namespace hosts::desktop
