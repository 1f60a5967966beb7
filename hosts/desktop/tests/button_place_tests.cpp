// A button's place: the last motion's, unless the event names no window
// while the system's pointer is over it.
#include <gtest/gtest.h>

#include "button_place.h"

namespace hosts::desktop {
namespace {

TEST(ButtonPlaceTest, SystemPointerOnlyForAnEventWithoutWindowOverTheWindow) {
  constexpr WindowPoint kMotion{350, 479}, kEvent{351, 478}, kSystem{310, 430};
  struct Case {
    const char* what;
    bool names_window, motion_known, system_over_window;
    WindowPoint expected;
    bool from_system;
  } cases[] = {
      {"window named, pointer over it", true, true, true, kMotion, false},
      {"window named, pointer off it", true, true, false, kMotion, false},
      {"window named, no motion yet", true, false, true, kEvent, false},
      // SDL 3's press after a release outside: the motions' place is stale.
      {"no window, pointer over it", false, true, true, kSystem, true},
      {"no window, pointer over it, no motion yet", false, false, true, kSystem, true},
      // A release the held mouse brings back from outside.
      {"no window, pointer off it", false, true, false, kMotion, false},
      {"no window, pointer off it, no motion yet", false, false, false, kEvent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonPlaceFacts facts;
    facts.names_window = c.names_window;
    facts.motion_known = c.motion_known;
    facts.motion = kMotion;
    facts.event = kEvent;
    facts.system_over_window = c.system_over_window;
    facts.system = kSystem;
    ButtonPlace place = PlaceButton(facts);
    EXPECT_EQ(place.point.x, c.expected.x);
    EXPECT_EQ(place.point.y, c.expected.y);
    EXPECT_EQ(place.from_system, c.from_system);
  }
}

}  // namespace
}  // namespace hosts::desktop
