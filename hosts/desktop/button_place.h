// Where a mouse button's event is placed in the window. SDL gives a button
// the place of the last motion it saw; a button that comes with no window
// (SDL 3 under SDL 2's layer, after a release outside the window) may come
// before any motion of the pointer's way back in, at a stale place: there
// the system's pointer is asked instead.
#pragma once

namespace hosts::desktop {

struct WindowPoint {
  int x = 0, y = 0;
};

struct ButtonPlaceFacts {
  bool names_window = true;  // the event carries the window's id
  bool motion_known = false;
  WindowPoint motion;  // the place of the last motion taken
  WindowPoint event;   // the event's own place
  // Only read for an event that names no window.
  bool system_over_window = false;
  WindowPoint system;  // the system's pointer, in the window's coordinates
};

struct ButtonPlace {
  WindowPoint point;
  bool from_system = false;  // the place the motions told is out of date
};

ButtonPlace PlaceButton(const ButtonPlaceFacts& facts);

}  // namespace hosts::desktop
