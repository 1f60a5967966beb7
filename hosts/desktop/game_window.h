// The game's window: SDL's video, the window shown in graphics mode, its
// surface drawn in software from the PC's framebuffer, and fullscreen.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "common/frame_convert.h"
#include "host_clock.h"
#include "platform/host.h"
#include "wayland_connection.h"
#include "window_frame_fit.h"
#include "x11_connection.h"

namespace hosts::desktop {

// SDL's video subsystem, as graphics need it; false when there is no display
// (SDL not loaded, or only drivers that show nothing). On the starter thread
// while it runs (SdlStart), on the main thread after.
bool StartVideo(bool sdl_loaded);
void StopVideo();

// The game's window at its size, hidden or shown, with the system's cursor
// off; nullptr when it cannot be made.
SDL_Window* CreateGameWindow(bool hidden);

// What the start made ready for the window (SdlStart::TakeReadyVideo).
struct ReadyVideo {
  bool sdl_loaded = false;
  bool video_started = false;
  SDL_Window* hidden_window = nullptr;  // made at its size, its surface touched
};

class GameWindow {
 public:
  explicit GameWindow(const HostClock& clock) : clock_(clock) {}

  bool IsOpen() const { return window_ != nullptr; }
  // Shows the window made ready while text mode waited, or makes one (and
  // starts SDL's video for it); false when there is none to show. Paints it
  // whole.
  bool Open(const ReadyVideo& ready);
  // Destroys the window and ends SDL's video.
  void Close();

  // The changed parts of the framebuffer, and the cursor where it moved, to
  // the window.
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor);
  // Paints the whole window again (it was exposed, resized...).
  void RepaintAll();
  // Draws the frame that found every buffer held, once the compositor has
  // let go of one (Wayland).
  void ShowHeldFrame();
  void ToggleFullscreen();
  // Once the window manager has said what frame it puts around the window:
  // the window made smaller where that frame would not fit on the screen.
  void FitFrame();
  // Ends the game as the lost display does, when SDL's quit event meant
  // that (the compositor ended) rather than a close.
  void EndIfDisplayLost();
  // The display's refresh, as the window's display has it now.
  void UpdateFrameInterval();

  uint32_t FrameIntervalUs() const { return frame_interval_us_; }
  // When the window was last sent a change.
  uint64_t LastShownUs() const { return last_shown_us_; }

  // A point in window coordinates to the PC screen's, behind the borders.
  void WindowToScreen(int window_x, int window_y, int16_t& screen_x, int16_t& screen_y);
  // The window's size in window coordinates; 0 x 0 when closed.
  void Size(int& width, int& height);
  // Where the system's pointer is over the window, as the system has it now
  // where it tells that; false when it is not over the window.
  bool PointerOverWindow(int& window_x, int& window_y);

  // The window's X connection, empty under other drivers or when closed.
  X11Link& X11() { return x11_; }

 private:
  // Before a window made ready is shown: the frame its window manager
  // tells, where it says it tells it, so that the fit to it is made before
  // the window shows, not after, whatever the window manager's pace (mutter
  // maximizes a window shown at nearly the screen's size, and not one made
  // so later).
  void WaitForFrameExtents();
  // On Wayland: the window sized for its output, in the output's pixels.
  void FitWaylandOutput();
  // The window surface as it is now; false when there is none. Marks a full
  // repaint when its size or format changed.
  bool CurrentSurface(common::PixelTarget& target);
  // Sends the surface's changed rects to the display: small ones through the
  // X11 link, larger ones through SDL.
  void SendToDisplay(const common::PixelTarget& target, const platform::DirtyRegion& shown);

  const HostClock& clock_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  uint32_t surface_format_ = 0;
  bool repaint_all_ = true;
  common::ColorTable colors_;
  common::Letterbox box_;
  const uint8_t* framebuffer_ = nullptr;  // the PC's, once it presented
  platform::CursorState drawn_cursor_;    // the cursor as the window shows it
  uint32_t frame_interval_us_ = 16'667;
  uint64_t last_shown_us_ = 0;
  X11Link x11_;
  WaylandFrame wayland_;          // the window's pixels on Wayland, where it serves
  WaylandOutput wayland_output_;  // what the window is fitted to there
  FrameFit frame_fit_;
  bool x11_fullscreen_ = false;  // asked of the window manager
  bool x11_maximized_before_fullscreen_ = false;
};

}  // namespace hosts::desktop
