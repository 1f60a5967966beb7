#include "button_place.h"

namespace hosts::desktop {

ButtonPlace PlaceButton(const ButtonPlaceFacts& facts) {
  ButtonPlace place;
  if (!facts.names_window && facts.system_over_window) {
    // Where the X server told a place, the system's pointer only says that
    // the pointer is still over the window: its own place may be the one
    // Xwayland moved it to.
    place.point = facts.told_over_window ? facts.told : facts.system;
    place.replaces_motion = true;
    place.skip_press_motion = facts.press && facts.told_over_window;
    return place;
  }
  // Off the window (a release the held mouse brings back) the last motion
  // is where the pointer left it.
  place.point = facts.motion_known ? facts.motion : facts.event;
  return place;
}

}  // namespace hosts::desktop
