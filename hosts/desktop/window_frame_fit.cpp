/*
 * Sizes the window once so that it and its frame fit the usable area: the frame's sides are summed
 * into an allowance, which is taken off that area before the scale is chosen.
 */
#include "window_frame_fit.h"

#include "common/frame_convert.h"
#include "platform/screen.h"

namespace hosts::desktop {

std::optional<FrameExtents> FrameExtentsFromItems(const long* items, int count) {
  if (count != 4) return std::nullopt;
  return FrameExtents{static_cast<int>(items[0]), static_cast<int>(items[1]),
                      static_cast<int>(items[2]), static_cast<int>(items[3])};
}

int FittingWindowScale(int usable_width, int usable_height, FrameAllowance frame) {
  return common::FittingScale(usable_width - frame.width, usable_height - frame.height);
}

std::optional<WindowSize> FrameFit::Fit(const Frame& frame, int usable_width, int usable_height,
                                        WindowSize current) {
  if (fitted_) return std::nullopt;
  FrameAllowance allowance;
  if (frame.extents) {
    allowance = FrameAllowance{frame.extents->left + frame.extents->right,
                               frame.extents->top + frame.extents->bottom};
  } else if (frame.on_xwayland) {
    allowance = kCompositorAllowance;
  } else {
    // Leaves fitted_ unset, so that a later call can still make the fit once the extents have
    // come.
    return std::nullopt;  // not known yet, or no window manager frames windows here
  }
  // Set before the sizes are compared: a window that already fits uses up the one fit too, until
  // Reset.
  fitted_ = true;
  int scale = FittingWindowScale(usable_width, usable_height, allowance);
  WindowSize fitting{platform::kScreenWidth * scale, platform::kScreenHeight * scale};
  if (current.width == fitting.width && current.height == fitting.height) return std::nullopt;
  return fitting;
}

}  // namespace hosts::desktop
