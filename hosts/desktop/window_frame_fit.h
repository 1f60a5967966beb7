// How large the game's window may be with the frame a window manager puts
// around it: the frame as _NET_FRAME_EXTENTS gives it, and the one fit made
// once that frame is known. No SDL or Xlib calls, so that it can be checked
// without a display.
#pragma once

#include <optional>

namespace hosts::desktop {

// What a window needs around it on the screen, in window pixels.
struct FrameAllowance {
  int width = 0, height = 0;
};

// On a compositor, which tells a client neither its frame nor the panels
// (Wayland, and the window manager of Weston's Xwayland): room for both.
inline constexpr FrameAllowance kCompositorAllowance = {16, 96};

// The frame as the window manager hints (EWMH) set it.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// _NET_FRAME_EXTENTS's items, which come as left, right, top, bottom; none
// unless all four came.
std::optional<FrameExtents> FrameExtentsFromItems(const long* items, int count);

// The largest whole scale at which the game's screen and what it needs
// around it fit the part of the screen that windows may take.
int FittingWindowScale(int usable_width, int usable_height, FrameAllowance frame);

// The window's size in window pixels.
struct WindowSize {
  int width = 0, height = 0;
};

// The one fit of the window to its frame: made once the frame is known, and
// not before, since a window made smaller on a guess would stay so.
class FrameFit {
 public:
  // What the window knows of its frame now.
  struct Frame {
    std::optional<FrameExtents> extents;  // from the window manager, once set
    bool on_xwayland = false;             // a compositor's, which sets none
  };

  // Starts again, for a window opened anew.
  void Reset() { fitted_ = false; }
  // No fit any more: the window's size is the player's now (full screen).
  void Forgo() { fitted_ = true; }
  bool Fitted() const { return fitted_; }

  // The size the window must take, once, when its frame is known: none
  // while it is not, after the fit was made, or when the window's size
  // already fits.
  std::optional<WindowSize> Fit(const Frame& frame, int usable_width, int usable_height,
                                WindowSize current);

 private:
  bool fitted_ = false;
};

}  // namespace hosts::desktop
