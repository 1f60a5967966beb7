#include "sdl_host.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/pc_keys.h"
#include "platform/video.h"
#include "sdl_library.h"
#include "terminal.h"
#include "window_icon.h"
#include "x11_connection.h"

namespace hosts::desktop {
namespace {

using platform::CursorState;
using platform::HostEvent;
using platform::HostEventKind;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::MouseButton;
using platform::ScreenRect;

// The longest single wait inside SDL: a Ctrl-C from the terminal is noticed
// within this time, since a signal handler cannot post an SDL event.
constexpr uint64_t kWindowWaitSliceUs = 100'000;
constexpr uint64_t kShutdownClipWaitUs = 1'000'000;
// An open audio output wakes its thread for every buffer, sound or not. After
// this long without a sound it is closed, and opened again for the next one.
constexpr uint64_t kAudioRestAfterUs = 3'000'000;
// The display connection is pumped at least this often even when nothing
// says it has news: SDL keeps the screensaver away from inside its pump.
constexpr uint64_t kPumpAtLeastEveryUs = 1'000'000;
// Text mode's waits at least this long take a step of the window's
// preparation; each step takes a few milliseconds.
constexpr uint64_t kPrepareInWaitUs = 5'000;
// The window surface's first touch is split into this many steps.
constexpr int kSurfaceFillBands = 4;

// Updates up to this many window pixels go as copies in the request, with no
// round trip (X11PutRects); larger ones through SDL's shared image.
constexpr int kCopiedUpdateMaxPixels = 8 * 1024;

constexpr char kWindowTitle[] = "Pulvaneta";

// The display gone (its X server ended) while the game runs: nothing of the
// window can be shown or even closed any more. The game ends at once, with
// the exit code of graphics that cannot run and a line saying why.
constexpr int kDisplayLostExitCode = 1;

[[noreturn]] void DisplayLost() {
  TerminalRestore();
  static const char kMessage[] = "pulvaneta: the connection to the display was lost\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  // No exit handlers: they would end SDL, which would talk to the display.
  _exit(kDisplayLostExitCode);
}

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// Whether SDL_VIDEODRIVER names driver among its comma-separated names.
bool DriverNamedByUser(const char* driver) {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (wanted == nullptr) return false;
  size_t length = std::strlen(driver);
  for (const char* p = wanted; *p != 0;) {
    const char* end = std::strchr(p, ',');
    size_t item = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (item == length && strncasecmp(p, driver, length) == 0) return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

// Whole milliseconds of a wait, rounded down: the rest is slept precisely, so
// that a Delay ends on time rather than up to a millisecond late.
int WaitMs(uint64_t timeout_us) {
  return static_cast<int>(timeout_us / 1000);
}

bool SameCursor(CursorState a, CursorState b) {
  if (a.visible != b.visible) return false;
  return !a.visible || (a.x == b.x && a.y == b.y);
}

bool IsWindowEvent(HostEventKind kind) {
  return kind != HostEventKind::TerminalByte && kind != HostEventKind::TerminalEnd &&
         kind != HostEventKind::Break;
}

}  // namespace

void SdlHost::Start() {
  start_ns_ = MonotonicNs();
  TerminalStart();
  TerminalSetRaw(true);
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
  starter_ = std::thread([this] { StartSdl(); });
}

void SdlHost::StartSdl() {
  if (sdl::Load(sdl_error_)) {
    sdl_loaded_ = true;
    sdl::SetMainReady();
    // Ctrl-C is ours: a Break for the program, not a quit event.
    sdl::SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window forward is a click of the game too.
    sdl::SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    sdl::SetHint(SDL_HINT_APP_NAME, "Pulvaneta");
    if (sdl::InitSubSystem(SDL_INIT_AUDIO) == 0) {
      started_audio_device_ = OpenAudioDevice();
      if (started_audio_device_ == 0) sdl::QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  audio_started_.store(true, std::memory_order_release);
  audio_started_.notify_all();
  if (!sdl_loaded_ || !video_on_starter_) return;
  if (driver_hint_set_) sdl::SetHint(SDL_HINT_VIDEODRIVER, "x11");
  StartVideo();
  video_start_done_.store(true, std::memory_order_release);
}

uint64_t SdlHost::NowUs() {
  return (MonotonicNs() - start_ns_) / 1000;
}

// The event queue: a fixed ring, so that no event costs an allocation.

void SdlHost::DropWindowEvents() {
  queue_.Filter([](const HostEvent& event) { return !IsWindowEvent(event.kind); });
}

void SdlHost::QueueSimple(HostEventKind kind) {
  HostEvent event;
  event.kind = kind;
  Queue(event);
}

void SdlHost::QueueKey(uint8_t char_code, uint8_t scan_code) {
  HostEvent event;
  event.kind = HostEventKind::Key;
  event.char_code = char_code;
  event.scan_code = scan_code;
  Queue(event);
}

void SdlHost::QueuePointer(HostEventKind kind, int window_x, int window_y, MouseButton button) {
  // Window coordinates to surface pixels (they differ on HiDPI displays),
  // then to the screen behind the borders.
  int window_width = 0, window_height = 0;
  sdl::GetWindowSize(window_, &window_width, &window_height);
  int x = window_x, y = window_y;
  if (window_width > 0 && window_height > 0 && surface_width_ > 0 && surface_height_ > 0) {
    x = static_cast<int>(static_cast<int64_t>(window_x) * surface_width_ / window_width);
    y = static_cast<int>(static_cast<int64_t>(window_y) * surface_height_ / window_height);
  }
  HostEvent event;
  event.kind = kind;
  event.button = button;
  common::WindowToScreen(box_, x, y, event.x, event.y);
  Queue(event);
}

void SdlHost::QueueInitialPointer() {
  int global_x = 0, global_y = 0, window_x = 0, window_y = 0, width = 0, height = 0;
  sdl::GetGlobalMouseState(&global_x, &global_y);
  sdl::GetWindowPosition(window_, &window_x, &window_y);
  sdl::GetWindowSize(window_, &width, &height);
  int x = global_x - window_x;
  int y = global_y - window_y;
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  QueuePointer(HostEventKind::PointerMoved, x, y, MouseButton::Left);
}

// Keys. A key pressed comes first as a key-down, then, if it types
// something, as text; the PC's code is made from one of the two.

void SdlHost::TakeKeyDown(const SDL_KeyboardEvent& key) {
  uint16_t mod = key.keysym.mod;
  common::KeyModifiers modifiers;
  modifiers.shift = (mod & KMOD_SHIFT) != 0;
  modifiers.ctrl = (mod & KMOD_CTRL) != 0;
  modifiers.alt = (mod & KMOD_LALT) != 0;
  modifiers.num_lock = (mod & KMOD_NUM) != 0;
  SDL_Keycode sym = key.keysym.sym;
  uint32_t layout_char = sym >= 0 && sym < 128 ? static_cast<uint32_t>(sym) : 0;
  // Right Alt + Enter toggles too: AltGr types nothing with Enter.
  if ((mod & KMOD_RALT) && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                            key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
    modifiers.alt = true;
  }
  common::KeyResult result = common::TranslateKeyDown(key.keysym.scancode, layout_char, modifiers);
  swallow_text_ = result.action != common::KeyAction::Text;
  text_scan_code_ = result.scan_code;
  switch (result.action) {
    case common::KeyAction::Key:
      QueueKey(result.char_code, result.scan_code);
      break;
    case common::KeyAction::Break:
      if (!key.repeat) QueueSimple(HostEventKind::Break);
      break;
    case common::KeyAction::ToggleFullscreen:
      if (!key.repeat) ToggleFullscreen();
      break;
    case common::KeyAction::Text:
    case common::KeyAction::None:
      break;
  }
}

void SdlHost::TakeText(const char* text) {
  if (swallow_text_) return;
  uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int count = common::TextToCharCodes(text, codes, static_cast<int>(sizeof codes));
  for (int i = 0; i < count; ++i) {
    QueueKey(codes[i], text_scan_code_);
    text_scan_code_ = 0;  // the key's code goes with its first character only
  }
}

void SdlHost::TakeWindowEvent(const SDL_WindowEvent& window_event) {
  switch (window_event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (buttons_held_ != 0) sdl::CaptureMouse(SDL_FALSE);
      buttons_held_ = 0;
      QueueSimple(HostEventKind::FocusLost);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      repaint_all_ = true;
      RepaintAll();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      UpdateFrameInterval();
      break;
    default:
      break;
  }
}

void SdlHost::TakeSdlEvent(const SDL_Event& event) {
  // What the events below do may ask the display for a reply, and Xlib
  // keeps the events that come with it; a motion asks nothing.
  if (event.type != SDL_MOUSEMOTION) display_unread_ = true;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointer_known_ = true;
      pointer_x_ = event.motion.x;
      pointer_y_ = event.motion.y;
      QueuePointer(HostEventKind::PointerMoved, event.motion.x, event.motion.y, MouseButton::Left);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton button = MouseButton::Left;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        button = MouseButton::Right;
      } else if (event.button.button == SDL_BUTTON_MIDDLE) {
        button = MouseButton::Middle;
      } else if (event.button.button != SDL_BUTTON_LEFT) {
        break;
      }
      uint32_t bit = 1u << static_cast<unsigned>(button);
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Held buttons keep the mouse ours, so a release outside the window
      // still comes here.
      if (down) {
        if (buttons_held_ == 0) sdl::CaptureMouse(SDL_TRUE);
        buttons_held_ |= bit;
      } else {
        buttons_held_ &= ~bit;
        if (buttons_held_ == 0) sdl::CaptureMouse(SDL_FALSE);
      }
      // SDL gives a button the place of the last motion it saw.
      QueuePointer(down ? HostEventKind::ButtonPressed : HostEventKind::ButtonReleased,
                   pointer_known_ ? pointer_x_ : event.button.x,
                   pointer_known_ ? pointer_y_ : event.button.y, button);
      break;
    }
    case SDL_KEYDOWN:
      TakeKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      TakeText(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      TakeWindowEvent(event.window);
      break;
    case SDL_QUIT:
      QueueSimple(HostEventKind::CloseRequested);
      break;
    default:
      break;
  }
}

void SdlHost::TakeSdlQueue() {
  SDL_Event event;
  // Leave room: one SDL event gives at most a few of ours.
  while (queue_.Free() > SDL_TEXTINPUTEVENT_TEXT_SIZE &&
         sdl::PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    TakeSdlEvent(event);
  }
}

void SdlHost::PumpWindowEvents() {
  sdl::PumpEvents();
  last_pump_us_ = NowUs();
  display_unread_ = false;
  TakeSdlQueue();
}

void SdlHost::TakeMotions(bool read_socket) {
  X11Motions motions = X11TakeMotions(x11_, read_socket);
  if (motions.count > 0) {
    // Kept inside the window unless the mouse is captured, as SDL does.
    int width = 0, height = 0;
    sdl::GetWindowSize(window_, &width, &height);
    bool clip = buttons_held_ == 0 && width > 0 && height > 0;
    for (int i = 0; i < motions.count; ++i) {
      int x = clip ? std::clamp(motions.x[i], 0, width - 1) : motions.x[i];
      int y = clip ? std::clamp(motions.y[i], 0, height - 1) : motions.y[i];
      if (pointer_known_ && x == pointer_x_ && y == pointer_y_) continue;
      pointer_known_ = true;
      pointer_x_ = x;
      pointer_y_ = y;
      QueuePointer(HostEventKind::PointerMoved, x, y, MouseButton::Left);
    }
  }
  if (motions.others_waiting) PumpWindowEvents();
}

void SdlHost::ReadTerminal(uint64_t timeout_us) {
  uint8_t bytes[kReadChunk];
  size_t got = 0;
  bool read_input = !terminal_ended_ && queue_.Free() >= static_cast<int>(kReadChunk);
  switch (TerminalWait(timeout_us, read_input, bytes, sizeof bytes, got)) {
    case TerminalWaitResult::Bytes:
      for (size_t i = 0; i < got; ++i) {
        HostEvent event;
        event.kind = HostEventKind::TerminalByte;
        event.byte = bytes[i];
        Queue(event);
      }
      break;
    case TerminalWaitResult::End:
      terminal_ended_ = true;
      QueueSimple(HostEventKind::TerminalEnd);
      break;
    case TerminalWaitResult::Interrupt:
    case TerminalWaitResult::Timeout:
      break;
  }
}

bool SdlHost::WaitEvent(HostEvent& event, uint32_t timeout_us) {
  uint64_t deadline = NowUs() + timeout_us;
  bool first = true;
  for (;;) {
    if (TakeInterrupt()) {
      event = HostEvent{};
      event.kind = HostEventKind::Break;
      return true;
    }
    if (queue_.Pop(event)) return true;
    uint64_t now = NowUs();
    uint64_t left = deadline > now ? deadline - now : 0;
    if (!first && left == 0) return false;
    first = false;
    if (left > 0) RestAudioWhenSilent();
    // A wait long enough to pass the output's rest time wakes for it.
    uint64_t sleep_us = std::min(left, AudioRestWaitUs(now));
    if (window_ == nullptr) {
      // Text mode's waits (the sound card's probes, the prompt) make the
      // window ready meanwhile, so that graphics only have to show it.
      if (sleep_us >= kPrepareInWaitUs && PrepareWindowStep()) continue;
      // Standard input is read only while no window is shown: in graphics
      // mode the keys come from the window.
      ReadTerminal(sleep_us);
      continue;
    }
    // SDL's pump, which reads the connection again and again, runs only for
    // events other than pointer motions, and Xlib looks only when the socket
    // had news or when SDL may have read from it since the last pump.
    // Otherwise only what SDL holds is taken.
    bool pump = now - last_pump_us_ >= kPumpAtLeastEveryUs;
    if (display_unread_ && !pump) {
      // Xlib may hold events read with a reply: its motions are taken here.
      display_unread_ = false;
      TakeMotions(!socket_drained_);
    }
    socket_drained_ = false;
    if (pump) {
      PumpWindowEvents();
    } else {
      TakeSdlQueue();
    }
    if (queue_.Count() > 0 || left == 0) continue;
    if (x11_.fd >= 0) {
      // While the picture changes, the display is read once a refresh, just
      // before the next present may be made, rather than at every pointer
      // motion, each of which would wake the game: that present shows all
      // that came meanwhile, as early as it could have anyway. A press in
      // that time is taken up to one refresh later.
      uint64_t read_at = last_shown_us_ + frame_interval_us_;
      if (now < read_at) {
        InterruptibleSleep(std::min(sleep_us, read_at - now));
        TakeMotions();
        continue;
      }
      // Everything SDL had is taken: the socket tells when more comes, and a
      // signal wakes the wait as well.
      if (WaitReadable(x11_.fd, sleep_us)) {
        // News on the socket: pointer motions are taken here, anything else
        // by SDL's pump.
        TakeMotions();
      }
      continue;
    }
    uint64_t slice = std::min(sleep_us, kWindowWaitSliceUs);
    SDL_Event sdl_event;
    if (WaitMs(slice) == 0) {
      InterruptibleSleep(slice);
    } else if (sdl::WaitEventTimeout(&sdl_event, WaitMs(slice))) {
      last_pump_us_ = NowUs();
      TakeSdlEvent(sdl_event);
    }
  }
}

// The window.

bool SdlHost::StartVideo() {
  if (video_ready_) return true;
  if (!sdl_loaded_) return false;
  {
    SignalsBlockedForNewThreads blocked;
    if (sdl::InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  // Without a display SDL falls back to drivers that show nothing; that is
  // no graphics, unless asked for by name.
  const char* driver = sdl::GetCurrentVideoDriver();
  bool invisible = driver != nullptr &&
                   (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !DriverNamedByUser(driver)) {
    sdl::QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // X11 (and the invisible drivers) take the window surface's pixels as
  // they are; SDL would otherwise put a GL texture behind it, and a GL
  // driver costs far more memory than the game. Drivers without such a
  // surface (Wayland, KMS) keep SDL's way.
  if (driver != nullptr && (std::strcmp(driver, "x11") == 0 || invisible)) {
    sdl::SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) X11OnConnectionLost(DisplayLost);
  video_ready_ = true;
  return true;
}

SDL_Window* SdlHost::CreateGameWindow(bool hidden) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (sdl::GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  int scale = common::FittingScale(usable.w, usable.h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  // A hidden window gets its name when shown: until then nothing should find it.
  SDL_Window* window = sdl::CreateWindow(
      hidden ? "" : kWindowTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
      SDL_WINDOWPOS_CENTERED_DISPLAY(0), kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window == nullptr) return nullptr;
  sdl::SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  SetWindowIcon(window);
  // The game draws its own cursor; the system's never shows over the window.
  sdl::ShowCursor(SDL_DISABLE);
  return window;
}

bool SdlHost::PrepareWindowStep() {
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

void SdlHost::WaitForAudioStart() {
  audio_started_.wait(false, std::memory_order_acquire);
  if (audio_adopted_) return;
  audio_adopted_ = true;
  audio_device_ = started_audio_device_;
  audio_available_ = audio_device_ != 0;
}

void SdlHost::JoinStarter() {
  if (!starter_.joinable()) return;
  starter_.join();
  WaitForAudioStart();
  if (preparation_ != Preparation::StartingVideo) return;
  if (video_ready_) {
    preparation_ = Preparation::VideoReady;
    return;
  }
  // Graphics start tries again with SDL's whole choice of drivers.
  if (driver_hint_set_ && sdl_loaded_) sdl::ResetHint(SDL_HINT_VIDEODRIVER);
  preparation_ = Preparation::Done;
}

bool SdlHost::OpenWindow() {
  if (window_ != nullptr) return true;
  JoinStarter();
  preparation_ = Preparation::Done;
  if (hidden_window_ != nullptr) {
    window_ = hidden_window_;
    hidden_window_ = nullptr;
    hidden_surface_ = nullptr;
    sdl::SetWindowTitle(window_, kWindowTitle);
    sdl::ShowWindow(window_);
  } else {
    if (!StartVideo()) return false;
    window_ = CreateGameWindow(false);
    if (window_ == nullptr) {
      sdl::QuitSubSystem(SDL_INIT_VIDEO);
      video_ready_ = false;
      return false;
    }
  }
  x11_ = WindowX11Link(window_);
  display_unread_ = true;
  socket_drained_ = false;
  TerminalSetRaw(false);

  surface_ = nullptr;
  surface_format_ = 0;
  framebuffer_ = nullptr;
  drawn_cursor_ = CursorState{};
  buttons_held_ = 0;
  pointer_known_ = false;
  repaint_all_ = true;
  UpdateFrameInterval();
  RepaintAll();
  QueueInitialPointer();
  // After the one look at the global pointer position.
  X11UseCorePointerEvents(x11_);
  return true;
}

void SdlHost::CloseWindow() {
  if (window_ == nullptr) return;
  if (buttons_held_ != 0) sdl::CaptureMouse(SDL_FALSE);
  buttons_held_ = 0;
  X11ReleaseLink(x11_);
  sdl::DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  framebuffer_ = nullptr;
  sdl::QuitSubSystem(SDL_INIT_VIDEO);
  video_ready_ = false;
  // What the window had sent belongs to graphics mode.
  DropWindowEvents();
  // Back to a cleared text screen, as the mode switch left it; a pipe or a
  // file gets only the program's own bytes.
  if (StdoutIsTerminal()) {
    static const char kClear[] = "\x1b[H\x1b[2J";
    WriteStdout(kClear, sizeof kClear - 1);
  }
  TerminalSetRaw(true);
}

void SdlHost::UpdateFrameInterval() {
  int rate = 0;
  SDL_DisplayMode mode{};
  if (sdl::GetWindowDisplayMode(window_, &mode) == 0) rate = mode.refresh_rate;
  if (rate <= 0) {
    int display = sdl::GetWindowDisplayIndex(window_);
    if (display >= 0 && sdl::GetCurrentDisplayMode(display, &mode) == 0) rate = mode.refresh_rate;
  }
  if (rate <= 0) rate = 60;
  frame_interval_us_ = static_cast<uint32_t>(1'000'000 / rate);
}

void SdlHost::ToggleFullscreen() {
  bool fullscreen = (sdl::GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl::SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_all_ = true;
}

bool SdlHost::TakeSurface(common::PixelTarget& target) {
  SDL_Surface* surface = sdl::GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    box_ = common::FitFrame(surface->w, surface->h);
    repaint_all_ = true;
  }
  if (surface->format->format != surface_format_) {
    surface_format_ = surface->format->format;
    for (int i = 0; i < 16; ++i) {
      const platform::Rgb& rgb = platform::kVgaPalette[i];
      colors_.mapped[i] = sdl::MapRGB(surface->format, rgb.r, rgb.g, rgb.b);
    }
    repaint_all_ = true;
  }
  target.pixels = static_cast<uint8_t*>(surface->pixels);
  target.pitch = surface->pitch;
  target.width = surface->w;
  target.height = surface->h;
  target.bytes_per_pixel = surface->format->BytesPerPixel;
  return true;
}

void SdlHost::RepaintAll() {
  if (window_ == nullptr) return;
  common::PixelTarget target;
  if (!TakeSurface(target)) return;
  if (SDL_MUSTLOCK(surface_) && sdl::LockSurface(surface_) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface_->pixels);
  if (framebuffer_ == nullptr) {
    common::FillAll(colors_, target);
  } else {
    common::FillBorders(colors_, box_, target);
    common::ConvertRect(framebuffer_, ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1}, colors_, box_,
                target);
    common::DrawCursor(drawn_cursor_, colors_, box_, target);
  }
  if (SDL_MUSTLOCK(surface_)) sdl::UnlockSurface(surface_);
  sdl::UpdateWindowSurface(window_);
  display_unread_ = true;
  last_shown_us_ = NowUs();
  repaint_all_ = false;
}

void SdlHost::Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                      CursorState cursor) {
  framebuffer_ = framebuffer;
  if (window_ == nullptr) return;
  common::PixelTarget target;
  if (!TakeSurface(target)) return;
  if (repaint_all_) {
    drawn_cursor_ = cursor;
    RepaintAll();
    return;
  }
  if (SDL_MUSTLOCK(surface_) && sdl::LockSurface(surface_) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface_->pixels);

  // Converted: the frame's own areas and where the cursor was, from the
  // framebuffer, never from the window; the cursor is drawn again over
  // whatever was painted, so that it stays on top. Sent to the display: all
  // of it, where the cursor's old and new places overlap as one rectangle.
  platform::DirtyRegion shown;
  ScreenRect old_cursor = drawn_cursor_.visible ? common::CursorRect(drawn_cursor_) : ScreenRect{};
  ScreenRect new_cursor = cursor.visible ? common::CursorRect(cursor) : ScreenRect{};
  bool cursor_changed = !SameCursor(cursor, drawn_cursor_);
  for (int i = 0; i < dirty.count; ++i) {
    common::ConvertRect(framebuffer, dirty.rects[i], colors_, box_, target);
    shown.Add(dirty.rects[i]);
  }
  if (!old_cursor.Empty() && cursor_changed) {
    common::ConvertRect(framebuffer, old_cursor, colors_, box_, target);
    shown.Add(old_cursor);
  }
  if (!new_cursor.Empty() && (cursor_changed || !shown.Empty())) {
    common::DrawCursor(cursor, colors_, box_, target);
    shown.Add(new_cursor);
  }
  if (SDL_MUSTLOCK(surface_)) sdl::UnlockSurface(surface_);
  drawn_cursor_ = cursor;
  SDL_Rect rects[platform::DirtyRegion::kMaxRects];
  X11Rect copied[platform::DirtyRegion::kMaxRects];
  int count = 0;
  int pixels = 0;
  for (int i = 0; i < shown.count; ++i) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!common::ScaledRect(box_, target, shown.rects[i], x, y, w, h)) continue;
    rects[count] = SDL_Rect{x, y, w, h};
    copied[count] = X11Rect{x, y, w, h};
    ++count;
    pixels += w * h;
  }
  if (count == 0) return;
  display_unread_ = true;
  last_shown_us_ = NowUs();
  if (pixels <= kCopiedUpdateMaxPixels &&
      X11PutRects(x11_, X11Pixels{surface_->pixels, target.width, target.height, target.pitch},
                  copied, count)) {
    socket_drained_ = true;
    return;
  }
  sdl::UpdateWindowSurfaceRects(window_, rects, count);
}

// Sound.

void SdlHost::AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* self = static_cast<SdlHost*>(userdata);
  self->mixer_.Render(reinterpret_cast<int16_t*>(stream), length / 2, self->NowUs());
}

bool SdlHost::OpenAudio() {
  // The output was opened while SDL started; asking needs no call into SDL,
  // so the video's set-up goes on meanwhile.
  if (audio_tried_) return audio_available_;
  audio_tried_ = true;
  WaitForAudioStart();
  last_sound_us_ = NowUs();
  return audio_available_;
}

SDL_AudioDeviceID SdlHost::OpenAudioDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;  // about 10 ms: a click sounds when it is made
  wanted.callback = AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID device = 0;
  {
    SignalsBlockedForNewThreads blocked;
    device =
        sdl::OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  }
  if (device == 0) return 0;
  // Still paused: the callback does not run yet.
  mixer_.Configure(obtained.freq, obtained.samples);
  sdl::PauseAudioDevice(device, 0);
  return device;
}

uint64_t SdlHost::AudioRestWaitUs(uint64_t now_us) const {
  if (audio_device_ == 0) return UINT64_MAX;
  uint64_t rest_at = last_sound_us_ + kAudioRestAfterUs;
  // Due but still sounding: look again a little later.
  return rest_at > now_us ? rest_at - now_us : kWindowWaitSliceUs;
}

void SdlHost::RestAudioWhenSilent() {
  if (audio_device_ == 0 || NowUs() - last_sound_us_ < kAudioRestAfterUs) return;
  JoinStarter();
  sdl::LockAudioDevice(audio_device_);
  bool silent = mixer_.Silent();
  sdl::UnlockAudioDevice(audio_device_);
  if (!silent) return;
  sdl::CloseAudioDevice(audio_device_);
  audio_device_ = 0;
}

bool SdlHost::AudioAwake() {
  if (!audio_available_) return false;
  last_sound_us_ = NowUs();
  if (audio_device_ == 0) audio_device_ = OpenAudioDevice();
  return audio_device_ != 0;
}

void SdlHost::SpeakerTone(uint16_t hz, uint64_t time_us) {
  JoinStarter();
  // A rested output is silent: stopping a tone there needs no waking.
  if (hz == 0 && audio_device_ == 0) return;
  if (!AudioAwake()) return;
  sdl::LockAudioDevice(audio_device_);
  mixer_.QueueTone(hz, time_us);
  sdl::UnlockAudioDevice(audio_device_);
}

void SdlHost::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  JoinStarter();
  if (!AudioAwake()) return;
  sdl::LockAudioDevice(audio_device_);
  mixer_.StartSamples(samples, count, rate_hz);
  sdl::UnlockAudioDevice(audio_device_);
}

bool SdlHost::SamplesPlaying() {
  JoinStarter();
  if (audio_device_ == 0) return false;
  sdl::LockAudioDevice(audio_device_);
  bool playing = mixer_.SamplesPlaying();
  sdl::UnlockAudioDevice(audio_device_);
  return playing;
}

bool SdlHost::ConsoleOut(const char* bytes, size_t count) {
  return WriteStdout(bytes, count);
}

void SdlHost::Shutdown(int /*exit_code*/) {
  JoinStarter();
  if (audio_device_ != 0) {
    // The quit clip is heard to its end, but a stuck device keeps nobody.
    uint64_t deadline = NowUs() + kShutdownClipWaitUs;
    while (SamplesPlaying() && NowUs() < deadline && !InterruptPending()) {
      InterruptibleSleep(10'000);
    }
    sdl::CloseAudioDevice(audio_device_);
    audio_device_ = 0;
  }
  X11ReleaseLink(x11_);
  for (SDL_Window** window : {&window_, &hidden_window_}) {
    if (*window != nullptr) sdl::DestroyWindow(*window);
    *window = nullptr;
  }
  if (sdl_loaded_) sdl::Quit();
  video_ready_ = false;
  TerminalRestore();
  if (sdl_error_ != nullptr) {
    // Said at the end, on the terminal as it was: the game ran without sound
    // output and could not show its window.
    std::fprintf(stderr, "pulvaneta: SDL could not be loaded: %s\n", sdl_error_);
  }
}

}  // namespace hosts::desktop
