#include "button_place.h"

namespace hosts::desktop {

ButtonPlace PlaceButton(const ButtonPlaceFacts& facts) {
  ButtonPlace place;
  if (!facts.names_window && facts.told_over_window) {
    place.point = facts.told;
    place.replaces_motion = true;
    place.skip_press_motion = facts.press;
    return place;
  }
  if (!facts.names_window && facts.system_over_window) {
    place.point = facts.system;
    place.replaces_motion = true;
    return place;
  }
  // Off the window (a release the held mouse brings back) the last motion
  // is where the pointer left it.
  place.point = facts.motion_known ? facts.motion : facts.event;
  return place;
}

}  // namespace hosts::desktop
