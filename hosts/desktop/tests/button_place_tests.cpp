// A button's place: the last motion's, unless the event names no window;
// then where the X server's events last told the pointer over the window,
// or else the system's pointer over it.
#include <gtest/gtest.h>

#include "button_place.h"

namespace hosts::desktop {
namespace {

TEST(ButtonPlaceTest, ToldPlaceThenSystemPointerOnlyForAnEventWithoutWindow) {
  constexpr WindowPoint kMotion{350, 479}, kEvent{351, 478}, kTold{310, 430}, kSystem{270, 360};
  struct Case {
    const char* what;
    bool press, names_window, motion_known, told_over_window, system_over_window;
    WindowPoint expected;
    bool replaces_motion, skip_press_motion;
  } cases[] = {
      {"window named, pointer over it", true, true, true, true, true, kMotion, false, false},
      {"window named, pointer off it", true, true, true, false, false, kMotion, false, false},
      {"window named, no motion yet", true, true, false, true, true, kEvent, false, false},
      // SDL 3's press after the pointer came back in: the motions' place is
      // where it left, and the system's pointer where Xwayland moved it.
      {"no window, entering told", true, false, true, true, true, kTold, true, true},
      {"no window, entering told, no motion yet", true, false, false, true, true, kTold, true,
       true},
      {"release with no window, entering told", false, false, true, true, true, kTold, true, false},
      // A word from before the pointer left, which SDL took first.
      {"no window, entering told, pointer off it", false, false, true, true, false, kMotion, false,
       false},
      // Nothing told (no X11 link, or SDL took the crossing first).
      {"no window, pointer over it", true, false, true, false, true, kSystem, true, false},
      {"no window, pointer over it, no motion yet", true, false, false, false, true, kSystem, true,
       false},
      // A release the held mouse brings back from outside.
      {"no window, pointer off it", false, false, true, false, false, kMotion, false, false},
      {"no window, pointer off it, no motion yet", false, false, false, false, false, kEvent, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonPlaceFacts facts;
    facts.press = c.press;
    facts.names_window = c.names_window;
    facts.motion_known = c.motion_known;
    facts.motion = kMotion;
    facts.event = kEvent;
    facts.told_over_window = c.told_over_window;
    facts.told = kTold;
    facts.system_over_window = c.system_over_window;
    facts.system = kSystem;
    ButtonPlace place = PlaceButton(facts);
    EXPECT_EQ(place.point.x, c.expected.x);
    EXPECT_EQ(place.point.y, c.expected.y);
    EXPECT_EQ(place.replaces_motion, c.replaces_motion);
    EXPECT_EQ(place.skip_press_motion, c.skip_press_motion);
  }
}

}  // namespace
}  // namespace hosts::desktop
