#include "game_window.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "drawless_egl.h"
#include "platform/video.h"
#include "sdl_library.h"
#include "terminal.h"
#include "wayland_connection.h"
#include "window_fit.h"
#include "window_icon.h"

namespace hosts::desktop {
namespace {

using platform::CursorState;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::ScreenRect;

// Updates up to this many window pixels go as copies in the request, with no
// round trip (X11PutRects); larger ones through SDL's shared image.
constexpr int kCopiedUpdateMaxPixels = 8 * 1024;

constexpr char kWindowTitle[] = "Pulvaneta";

// How long a window manager that answers the asking for the frame may take
// to tell it before the window shows, and how often it is looked at. Past
// the bound the window shows as it was made.
constexpr uint64_t kFrameExtentsWaitUs = 500'000;
constexpr useconds_t kFrameExtentsPollUs = 5'000;

// The display gone (its X server ended) while the game runs: nothing of the
// window can be shown or even closed any more. The game ends at once, with
// the exit code of graphics that cannot run and a line saying why.
constexpr int kDisplayLostExitCode = 1;

[[noreturn]] void ExitForLostDisplay() {
  TerminalRestore();
  static const char kMessage[] = "pulvaneta: the connection to the display was lost\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  // No exit handlers: they would end SDL, which would talk to the display.
  _exit(kDisplayLostExitCode);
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

bool DriverIs(const char* name) {
  const char* driver = sdl::GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

// Xwayland names its outputs so, and SDL its displays after them.
bool OnXwayland() {
  const char* name = sdl::GetDisplayName(0);
  return DriverIs("x11") && name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0;
}

SDL_Rect UsableBounds() {
  SDL_Rect usable{0, 0, 0, 0};
  if (sdl::GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  return usable;
}

// The largest whole scale at which the window and what it needs around it
// fit the part of the screen that windows may take. On a compositor (and
// its Xwayland) that room is known before the window shows: made at its
// size, the window is never resized behind the compositor's back (KWin
// keeps the size it was first shown at for the way back from full screen).
int WindowScale() {
  SDL_Rect usable = UsableBounds();
  FrameAllowance frame;
  if (DriverIs("wayland") || OnXwayland()) frame = kCompositorAllowance;
  return FittingWindowScale(usable.w, usable.h, frame);
}

}  // namespace

bool StartVideo(bool sdl_loaded) {
  if (!sdl_loaded) return false;
  X11HandleErrorsBeforeVideo();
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
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) X11OnConnectionLost(ExitForLostDisplay);
  return true;
}

void StopVideo() {
  sdl::QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* CreateGameWindow(bool hidden) {
  int scale = WindowScale();
  if (DriverIs("wayland")) UseDrawlessEgl();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  // A hidden window gets its name when shown: until then nothing should find it.
  SDL_Window* window = sdl::CreateWindow(
      hidden ? "" : kWindowTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
      SDL_WINDOWPOS_CENTERED_DISPLAY(0), kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window == nullptr) return nullptr;
  sdl::SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  // Known by the time the window is shown, where a window manager says it.
  X11AskFrameExtents(window);
  SetWindowIcon(window);
  // The game draws its own cursor; the system's never shows over the window.
  sdl::ShowCursor(SDL_DISABLE);
  return window;
}

namespace {

// The window on Wayland, hidden, and the game's own buffers for it where
// the compositor has them. SDL made it with the game's own EGL where it
// could (drawless_egl.h); without those buffers SDL draws it, which needs
// the system's GL: then it is made again with that.
SDL_Window* CreateWaylandWindow(WaylandFrame& frame) {
  SDL_Window* window = CreateGameWindow(true);
  if ((window != nullptr && frame.Start(window)) || !UseDrawlessEgl()) return window;
  if (window != nullptr) sdl::DestroyWindow(window);
  GiveUpDrawlessEgl();
  window = CreateGameWindow(true);
  if (window != nullptr) frame.Start(window);
  return window;
}

}  // namespace

bool GameWindow::Open(const ReadyVideo& ready) {
  frame_fit_.Reset();
  x11_fullscreen_ = false;
  x11_maximized_before_fullscreen_ = false;
  if (ready.hidden_window != nullptr) {
    window_ = ready.hidden_window;
    sdl::SetWindowTitle(window_, kWindowTitle);
    WaitForFrameExtents();
    FitFrame();
    sdl::ShowWindow(window_);
  } else {
    if (!ready.video_started && !StartVideo(ready.sdl_loaded)) return false;
    // On Wayland the window is sized for its output before it shows, where
    // the game's own buffers draw it: SDL 2's own window surface keeps the
    // size it was first made at, and would show the screen cropped.
    bool wayland = DriverIs("wayland");
    window_ = wayland ? CreateWaylandWindow(wayland_) : CreateGameWindow(false);
    if (window_ == nullptr) {
      StopVideo();
      return false;
    }
    if (wayland) {
      sdl::SetWindowTitle(window_, kWindowTitle);
      if (wayland_.Active()) FitWaylandOutput();
      sdl::ShowWindow(window_);
    }
  }
  x11_ = WindowX11Link(window_);
  if (!wayland_.Active()) wayland_.Start(window_);
  surface_ = nullptr;
  surface_format_ = 0;
  framebuffer_ = nullptr;
  drawn_cursor_ = CursorState{};
  repaint_all_ = true;
  UpdateFrameInterval();
  RepaintAll();
  return true;
}

void GameWindow::Close() {
  if (window_ == nullptr) return;
  X11ReleaseLink(x11_);
  wayland_.Stop();
  sdl::DestroyWindow(window_);
  wayland_output_.Stop();
  window_ = nullptr;
  surface_ = nullptr;
  framebuffer_ = nullptr;
  StopVideo();
}

void GameWindow::UpdateFrameInterval() {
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

void GameWindow::EndIfDisplayLost() {
  if (WaylandConnectionBroken(window_)) ExitForLostDisplay();
}

void GameWindow::FitFrame() {
  if (frame_fit_.Fitted()) return;
  FrameFit::Frame frame{X11ReadFrameExtents(window_), false};
  if (!frame.extents) frame.on_xwayland = OnXwayland();
  SDL_Rect usable = UsableBounds();
  WindowSize current;
  Size(current.width, current.height);
  std::optional<WindowSize> fitting = frame_fit_.Fit(frame, usable.w, usable.h, current);
  if (!fitting) return;
  sdl::SetWindowSize(window_, fitting->width, fitting->height);
  sdl::SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                         SDL_WINDOWPOS_CENTERED_DISPLAY(0));
}

void GameWindow::WaitForFrameExtents() {
  if (!X11FrameExtentsAnswered(window_)) return;
  uint64_t until = clock_.NowUs() + kFrameExtentsWaitUs;
  while (!X11ReadFrameExtents(window_) && clock_.NowUs() < until && !InterruptPending()) {
    usleep(kFrameExtentsPollUs);
  }
}

void GameWindow::FitWaylandOutput() {
  WaylandOutputMode output;
  if (!wayland_output_.Start(window_, output)) return;
  int width = 0, height = 0, pixel_width = 0, pixel_height = 0;
  Size(width, height);
  sdl::GetWindowSizeInPixels(window_, &pixel_width, &pixel_height);
  // The allowance is in the compositor's points.
  FrameAllowance frame{kCompositorAllowance.width * output.scale,
                       kCompositorAllowance.height * output.scale};
  int density = PixelsPerCoordinate(pixel_width, width);
  WindowExtent smallest = WindowExtentFor(1, density);
  WindowExtent fitted =
      WindowExtentFor(FittingWindowScale(output.width, output.height, frame), density);
  sdl::SetWindowMinimumSize(window_, smallest.width, smallest.height);
  if (fitted.width != width || fitted.height != height) {
    sdl::SetWindowSize(window_, fitted.width, fitted.height);
  }
}

void GameWindow::ToggleFullscreen() {
  repaint_all_ = true;
  // A frame that comes later no longer resizes the window.
  frame_fit_.Forgo();
  // On X11 the window manager's way, which leaves the pointer where it is.
  // As asked, which is what a window manager makes of it; without one the
  // asking is all there is.
  if (X11SetFullscreen(window_, !x11_fullscreen_, x11_maximized_before_fullscreen_)) {
    x11_fullscreen_ = !x11_fullscreen_;
    return;
  }
  bool fullscreen = (sdl::GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl::SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GameWindow::Size(int& width, int& height) {
  width = 0;
  height = 0;
  if (window_ != nullptr) sdl::GetWindowSize(window_, &width, &height);
}

void GameWindow::WindowToScreen(int window_x, int window_y, int16_t& screen_x, int16_t& screen_y) {
  // Window coordinates to window pixels (they differ on HiDPI displays),
  // then to the screen behind the borders, as the window is now: the
  // surface of the last present may still have the size before a change.
  int window_width = 0, window_height = 0, pixel_width = 0, pixel_height = 0;
  Size(window_width, window_height);
  if (window_ != nullptr) sdl::GetWindowSizeInPixels(window_, &pixel_width, &pixel_height);
  int x = window_x, y = window_y;
  common::Letterbox box = box_;
  if (window_width > 0 && window_height > 0 && pixel_width > 0 && pixel_height > 0) {
    x = static_cast<int>(static_cast<int64_t>(window_x) * pixel_width / window_width);
    y = static_cast<int>(static_cast<int64_t>(window_y) * pixel_height / window_height);
    box = common::FitFrame(pixel_width, pixel_height);
  }
  common::WindowToScreen(box, x, y, screen_x, screen_y);
}

bool GameWindow::PointerOverWindow(int& window_x, int& window_y) {
  int width = 0, height = 0;
  Size(width, height);
  // On X11 the server's answer: SDL's global state is a cache that only the
  // raw pointer events it no longer gets (X11UseCorePointerEvents) renew.
  if (!X11PointerInWindow(window_, window_x, window_y)) {
    int global_x = 0, global_y = 0, left = 0, top = 0;
    sdl::GetGlobalMouseState(&global_x, &global_y);
    sdl::GetWindowPosition(window_, &left, &top);
    window_x = global_x - left;
    window_y = global_y - top;
  }
  return window_x >= 0 && window_y >= 0 && window_x < width && window_y < height;
}

bool GameWindow::CurrentSurface(common::PixelTarget& target) {
  SDL_Surface* surface = nullptr;
  if (wayland_.Active()) {
    int width = 0, height = 0;
    sdl::GetWindowSizeInPixels(window_, &width, &height);
    surface = wayland_.Surface(width, height);
  } else {
    surface = sdl::GetWindowSurface(window_);
  }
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

void GameWindow::RepaintAll() {
  // Until it is done, the next present paints everything.
  repaint_all_ = true;
  if (window_ == nullptr) return;
  common::PixelTarget target;
  if (!CurrentSurface(target)) return;
  if (SDL_MUSTLOCK(surface_) && sdl::LockSurface(surface_) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface_->pixels);
  if (framebuffer_ == nullptr) {
    common::FillAll(colors_, target);
  } else {
    common::FillBorders(colors_, box_, target);
    common::ConvertRect(framebuffer_, ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1},
                        colors_, box_, target);
    common::DrawCursor(drawn_cursor_, colors_, box_, target);
  }
  if (SDL_MUSTLOCK(surface_)) sdl::UnlockSurface(surface_);
  if (wayland_.Active()) {
    wayland_.Show(nullptr, 0);
  } else {
    sdl::UpdateWindowSurface(window_);
  }
  last_shown_us_ = clock_.NowUs();
  repaint_all_ = false;
}

void GameWindow::ShowHeldFrame() {
  if (window_ != nullptr && wayland_.Active() && wayland_.FrameWaiting()) RepaintAll();
}

void GameWindow::Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                         CursorState cursor) {
  framebuffer_ = framebuffer;
  if (window_ == nullptr) return;
  common::PixelTarget target;
  if (!CurrentSurface(target)) {
    // The compositor holds every buffer on Wayland: the frame is drawn
    // whole, as it is then, once one is let go (ShowHeldFrame).
    if (wayland_.Active()) {
      drawn_cursor_ = cursor;
      repaint_all_ = true;
    }
    return;
  }
  if (repaint_all_) {
    drawn_cursor_ = cursor;
    RepaintAll();
    return;
  }
  if (SDL_MUSTLOCK(surface_) && sdl::LockSurface(surface_) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface_->pixels);

  platform::DirtyRegion shown =
      common::PresentInto(framebuffer, dirty, drawn_cursor_, cursor, colors_, box_, target);
  if (SDL_MUSTLOCK(surface_)) sdl::UnlockSurface(surface_);
  drawn_cursor_ = cursor;
  SendToDisplay(target, shown);
}

void GameWindow::SendToDisplay(const common::PixelTarget& target,
                               const platform::DirtyRegion& shown) {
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
  last_shown_us_ = clock_.NowUs();
  if (wayland_.Active()) {
    wayland_.Show(rects, count);
    return;
  }
  if (pixels <= kCopiedUpdateMaxPixels &&
      X11PutRects(x11_,
                  X11Pixels{surface_->pixels, target.width, target.height, target.pitch,
                            target.bytes_per_pixel},
                  copied, count)) {
    return;
  }
  sdl::UpdateWindowSurfaceRects(window_, rects, count);
}

}  // namespace hosts::desktop
