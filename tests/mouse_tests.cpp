// The mouse driver behind interrupt 0x33 and the five calls on top of it,
// fed through the host as a window would feed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"

using platform::HostEventKind;
using platform::MouseButton;
using testing_host::ScriptedHost;

namespace {

// Graphics up: window input reaches the PC only in graphics mode.
class MouseDriver : public testing_host::GraphicsUpTest {
 protected:
  // The polls here wait on the host whenever nothing is queued; the script
  // is short, so let them.
  MouseDriver() { host.idle_limit_us = UINT64_MAX / 2; }
  void SetUp() override {
    GraphicsUpTest::SetUp();
    MouseReset();
  }

  static Registers Call(uint16_t function, uint16_t bx = 0) {
    Registers regs;
    regs.ax = function;
    regs.bx = bx;
    Intr(0x33, regs);
    return regs;
  }

  // Function 3's button bits after one more poll.
  static uint16_t ButtonsAfterPoll() { return Call(3).bx; }

  // A press and its release at one instant, where the pointer already is
  // for the driver: no move before them.
  void ClickInPlace(uint64_t time_ms, int16_t x, int16_t y) {
    host.Press(time_ms, x, y);
    host.Release(time_ms, x, y);
  }
};

TEST_F(MouseDriver, ResetAnswersInstalledWithTwoButtons) {
  Registers regs = Call(0);
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 2);
}

// Cursor visibility after a string of calls: R reset, S show, H hide.
struct CursorCase {
  const char* calls;
  bool visible;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.calls;
}

class CursorCounting : public MouseDriver, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorCounting, EachHideNeedsItsOwnShow) {
  for (const char* c = GetParam().calls; *c != 0; ++c) {
    if (*c == 'R') MouseReset();
    if (*c == 'S') MouseShow();
    if (*c == 'H') MouseHide();
  }
  EXPECT_EQ(platform::MouseCursor().visible, GetParam().visible) << GetParam().calls;
}

INSTANTIATE_TEST_SUITE_P(Calls, CursorCounting,
                         ::testing::Values(CursorCase{"R", false}, CursorCase{"RS", true},
                                           CursorCase{"RSH", false}, CursorCase{"RSHS", true},
                                           CursorCase{"RSHHS", false}, CursorCase{"RSHHSS", true},
                                           // A show of a visible cursor is not saved up.
                                           CursorCase{"RSSH", false}, CursorCase{"RSSHS", true},
                                           // A reset hides, whatever came before.
                                           CursorCase{"RSHHR", false}, CursorCase{"RSRS", true}),
                         [](const ::testing::TestParamInfo<CursorCase>& info) {
                           return std::string(info.param.calls);
                         });

struct ClampCase {
  int16_t x, y;
  int16_t want_x, want_y;
};

void PrintTo(const ClampCase& c, std::ostream* out) {
  *out << "(" << c.x << ", " << c.y << ")";
}

class PositionClamping : public MouseDriver, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PositionClamping, StaysOnTheScreen) {
  const ClampCase& c = GetParam();
  host.MoveTo(0, c.x, c.y);
  int16_t x = -1;
  int16_t y = -1;
  MouseGetPos(x, y);
  EXPECT_EQ(x, c.want_x);
  EXPECT_EQ(y, c.want_y);
}

INSTANTIATE_TEST_SUITE_P(Points, PositionClamping,
                         ::testing::Values(ClampCase{0, 0, 0, 0}, ClampCase{639, 479, 639, 479},
                                           ClampCase{320, 240, 320, 240}, ClampCase{-1, -1, 0, 0},
                                           ClampCase{640, 480, 639, 479},
                                           ClampCase{-32768, 32767, 0, 479},
                                           ClampCase{32767, -32768, 639, 0}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) {
                           auto name = [](int v) {
                             return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
                           };
                           return name(info.param.x) + "_" + name(info.param.y);
                         });

TEST_F(MouseDriver, ReportsTheLeftButtonOnly) {
  struct Step {
    HostEventKind kind;
    MouseButton button;
    bool left_down;
    uint16_t bits;  // function 3's BX
  };
  const Step steps[] = {
      {HostEventKind::ButtonPressed, MouseButton::Right, false, 2},
      {HostEventKind::ButtonPressed, MouseButton::Left, true, 3},
      {HostEventKind::ButtonReleased, MouseButton::Right, true, 1},
      {HostEventKind::ButtonPressed, MouseButton::Middle, true, 5},
      {HostEventKind::ButtonReleased, MouseButton::Left, false, 4},
      {HostEventKind::ButtonReleased, MouseButton::Middle, false, 0},
  };
  for (const Step& s : steps) {
    platform::HostEvent e;
    e.kind = s.kind;
    e.button = s.button;
    e.x = 100;
    e.y = 100;
    platform::MouseQueueEvent(e);
    // Called again and again, with nothing new: the same answer each time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MouseLeftDown(), s.left_down);
    EXPECT_EQ(ButtonsAfterPoll(), s.bits);
  }
}

TEST_F(MouseDriver, PressDataCountsPressesUntilReported) {
  host.Press(0, 10, 20);
  host.Release(0, 11, 21);
  host.Press(0, 30, 40);
  host.Release(0, 31, 41);
  host.Press(0, 50, 60, MouseButton::Right);
  // One button change a poll, and each release waits a few polls for its
  // press to be reported: enough polls for all five.
  for (int i = 0; i < 20; ++i) Call(3);

  Registers left = Call(5, 0);
  EXPECT_EQ(left.ax, 2);  // only the right button is down now
  EXPECT_EQ(left.bx, 2);
  EXPECT_EQ(left.cx, 30);
  EXPECT_EQ(left.dx, 40);

  Registers again = Call(5, 0);
  EXPECT_EQ(again.bx, 0);   // the call cleared the count
  EXPECT_EQ(again.cx, 30);  // the position of the last press stays
  EXPECT_EQ(again.dx, 40);

  Registers right = Call(5, 1);
  EXPECT_EQ(right.bx, 1);
  EXPECT_EQ(right.cx, 50);
  EXPECT_EQ(right.dx, 60);
}

TEST_F(MouseDriver, ResetClearsThePressCount) {
  host.Press(0, 10, 20);
  Call(3);
  Call(0);
  EXPECT_EQ(Call(5, 0).bx, 0);
}

// A click whose press and release arrive together is still seen once by the
// next MouseLeftDown, if it comes within the few polls a loop of the program
// makes between two of them.
class ClickAtOneInstant : public MouseDriver, public ::testing::WithParamInterface<int> {};

TEST_P(ClickAtOneInstant, ShowsTheButtonDownOnce) {
  ClickInPlace(100, 200, 300);
  for (int i = 0; i < GetParam(); ++i) Call(3);
  EXPECT_TRUE(MouseLeftDown());
  EXPECT_FALSE(MouseLeftDown());
  int16_t x = 0;
  int16_t y = 0;
  MouseGetPos(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 300);
}

// Up to four: the keyboard and pointer polls of a main loop pass, then the
// pointer poll of a push button's loop.
INSTANTIATE_TEST_SUITE_P(PositionPollsBefore, ClickAtOneInstant, ::testing::Values(0, 1, 2, 3, 4));

// A tap: the jump, the press and the release at one instant. The loop the
// pointer leaves reads the new place and the button in its next polls, and
// the main loop reads the button before the loop the pointer went to does:
// the press comes once they have all read the move.
TEST_F(MouseDriver, APressBehindAMoveWaitsUntilTheMoveHasSettled) {
  host.MoveTo(100, 300, 200);
  host.Press(100, 300, 200);
  host.Release(100, 300, 200);
  Registers moved = Call(3);
  EXPECT_EQ(moved.cx, 300);
  EXPECT_EQ(moved.dx, 200);
  EXPECT_EQ(moved.bx, 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(MouseLeftDown()) << "poll " << i + 2;
  EXPECT_TRUE(MouseLeftDown());
  EXPECT_FALSE(MouseLeftDown());
}

TEST_F(MouseDriver, ReleaseIsNotHeldForAProgramThatNeverAsks) {
  ClickInPlace(100, 200, 300);
  uint16_t bits_seen = 0;
  for (int i = 0; i < 6; ++i) bits_seen |= ButtonsAfterPoll();
  EXPECT_EQ(bits_seen, 1);
  EXPECT_EQ(ButtonsAfterPoll(), 0);
}

TEST_F(MouseDriver, ButtonChangesArriveOnePerPollInOrder) {
  host.Press(0, 10, 10);
  host.Press(0, 20, 20, MouseButton::Right);
  host.Release(0, 30, 30, MouseButton::Right);
  host.Release(0, 40, 40);
  const uint16_t want_bits[] = {1, 3, 1, 0};
  const int16_t want_x[] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) {
    // The left release comes once the left press has been reported.
    if (i == 3) {
      EXPECT_EQ(Call(5, 0).ax, 1);
    }
    Registers regs = Call(3);
    EXPECT_EQ(regs.bx, want_bits[i]) << "poll " << i;
    EXPECT_EQ(regs.cx, want_x[i]) << "poll " << i;
  }
}

TEST_F(MouseDriver, EachChangeComesWithItsOwnPosition) {
  host.Press(0, 100, 110);
  host.MoveTo(0, 150, 160);
  host.Release(0, 200, 210);
  EXPECT_TRUE(MouseLeftDown());
  Registers after_release = Call(5, 0);
  EXPECT_EQ(after_release.ax, 0);
  EXPECT_EQ(after_release.cx, 100);  // where the press was
  EXPECT_EQ(after_release.dx, 110);
  int16_t x = 0;
  int16_t y = 0;
  MouseGetPos(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 210);
}

TEST_F(MouseDriver, ReleaseOutsideTheWindowIsSeen) {
  host.Press(100, 600, 450);
  host.Release(100, 700, 520);
  EXPECT_TRUE(MouseLeftDown());
  EXPECT_FALSE(MouseLeftDown());
  int16_t x = 0;
  int16_t y = 0;
  MouseGetPos(x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
}

TEST_F(MouseDriver, FocusLostReleasesHeldButtons) {
  host.Press(100, 50, 50);
  host.Press(100, 50, 50, MouseButton::Right);
  host.Simple(100, HostEventKind::FocusLost);
  EXPECT_TRUE(MouseLeftDown());
  EXPECT_EQ(ButtonsAfterPoll(), 3);
  EXPECT_FALSE(MouseLeftDown());
  EXPECT_EQ(ButtonsAfterPoll(), 0);
}

TEST_F(MouseDriver, PollsWaitOnTheHostOnceNothingChanges) {
  ClickInPlace(100, 10, 10);
  EXPECT_TRUE(MouseLeftDown());
  EXPECT_FALSE(MouseLeftDown());
  // Right after a change a loop of the program needs a few quick polls to
  // see it; after that every poll waits.
  uint64_t waits_before = host.wait_calls;
  for (int i = 0; i < 20; ++i) MouseLeftDown();
  uint64_t waits = host.wait_calls - waits_before;
  EXPECT_GE(waits, 15u);
  EXPECT_LE(waits, 20u);
  EXPECT_GE(host.waited_us, 15u * 50'000);
}

}  // namespace
