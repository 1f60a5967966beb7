// The side panel and its two push buttons, through the whole program on the
// scripted host: what the panel shows, how a button looks while the pointer
// is over it and while it is pressed, and what it does after the release.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "shell/main_loop.h"
#include "shell/side_panel.h"
#include "shell/startup.h"
#include "sound/quit_clip.h"
#include "support/game_texts.h"
#include "support/screen_film.h"
#include "support/screen_points.h"

using game_texts::EndsWith;
using game_texts::kExitLines;
using screen_film::At;
using screen_film::Canvas;
using screen_film::CurrentFrame;
using screen_film::FilmingHost;
using screen_film::Frame;
using screen_film::Ink;
using screen_film::PlacedText;
using screen_film::SameScreen;
using screen_film::StartupScreen;
using testing_host::RunScenario;

namespace {

// Every text of the panel, where it is drawn and the area its ink keeps to.
const PlacedText kPanelTexts[] = {
    {"about label", {3, 0, 4}, {435, 348}, "O hre...", {421, 351, 569, 389}},
    {"about label pressed", {3, 0, 4}, {437, 350}, "O hre...", {421, 351, 569, 389}},
    {"quit label", {3, 0, 4}, {435, 408}, "Koniec", {421, 411, 569, 449}},
    {"quit label pressed", {3, 0, 4}, {437, 410}, "Koniec", {421, 411, 569, 449}},
    {"maker's name", {3, 1, 4}, {590, 10}, "K.O.V.programs", {590, 10, 626, 470}},
    {"web address", {1, 0, 3}, {360, 450}, MakerWebAddress, {360, 451, 639, 479}},
    {"caption", {5, 0, 3}, {422, 20}, "Posuny: ", {422, 20, 497, 60}},
    {"counter", {0, 0, 1}, {500, 40}, "0", {500, 40, 507, 47}},
};

// On the panel, over neither button.
constexpr ScreenPoint kOffButtons = {500, 300};

// What differs between the two buttons, so that one test body serves both. The highlight rectangle
// lies 5 pixels inside the button's frame: 425 to 565 within 420 to 570. The label names must
// match entries of kPanelTexts exactly, since the lookup throws on an unknown one.
struct ButtonCase {
  const char* name;
  ScreenPoint inside;
  ScreenRect highlight;
  const char* label;  // the names of its two label texts in kPanelTexts
  const char* pressed_label;
  bool quits;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const ButtonCase& c, std::ostream* out) {
  *out << c.name;
}

const ButtonCase kAbout = {
    "about",       screen_points::kAboutButton, {425, 355, 565, 385},
    "about label", "about label pressed",       false,
};
const ButtonCase kQuit = {
    "quit",       screen_points::kQuitButton, {425, 415, 565, 445},
    "quit label", "quit label pressed",       true,
};

constexpr ScreenPoint kOk = screen_points::kOkButton;

class Panel : public screen_film::InGameFolder {
 protected:
  // Runs once for each suite built on this class, before its first test. The derived suites fill
  // the same map again under the same keys, which only replaces the entries.
  static void SetUpTestSuite() {
    InGameFolder::SetUpTestSuite();
    for (const PlacedText& placed : kPanelTexts) inks_[placed.what] = screen_film::InkAlone(placed);
    StartupScreen();
  }

  static const Ink& InkOf(const std::string& what) { return inks_.at(what); }

  // The label is painted again over its own pixels in colour 14, so nothing has to be erased
  // first.
  static Frame Highlighted(const ButtonCase& c) {
    return Canvas(StartupScreen()).Rectangle(c.highlight, 15).Text(InkOf(c.label), 14).frame;
  }
  // The pressed label sits 2 pixels right and down, from (435, 348) to (437, 350) for the about
  // button. The plain one is blacked out first; done the other way round, the black would eat the
  // pixels the two share.
  static Frame Pressed(const ButtonCase& c) {
    return Canvas(Highlighted(c)).Text(InkOf(c.label), 0).Text(InkOf(c.pressed_label), 14).frame;
  }
  // Quitting leaves the pressed label under the plain one: the screen closes
  // right after.
  static Frame AfterTheQuit() {
    // Only the highlight rectangle is blacked out. Pixels of the pressed label that the plain one
    // does not cover keep colour 14.
    return Canvas(Pressed(kQuit)).Rectangle(kQuit.highlight, 0).Text(InkOf(kQuit.label), 15).frame;
  }

 private:
  // Static because the suite set-up that fills it is static; the tests only read it.
  static inline std::map<std::string, Ink> inks_;
};

class PanelButton : public Panel, public ::testing::WithParamInterface<ButtonCase> {
 protected:
  // After the action that came at done_ms: the About box is closed and the
  // game ended with Escape; the quit button needs nothing more.
  static void ScriptTheEnd(FilmingHost& host, const ButtonCase& c, uint64_t done_ms) {
    // The quit button ends the program by itself, so no further events are scripted.
    if (c.quits) return;
    // With done_ms at 250, OK is clicked at 350, the pointer is on neither button at 450 and
    // Escape comes at 550.
    host.Click(done_ms + 100, kOk.x, kOk.y);
    host.MoveTo(done_ms + 200, kOffButtons.x, kOffButtons.y);
    host.Escape(done_ms + 300);
  }

  // The action came exactly 50 ms after the release at release_ms, and not
  // before: the pressed look stayed until then.
  static void ExpectActionAfterPause(const FilmingHost& host, const ButtonCase& c,
                                     uint64_t release_ms) {
    // For a release at 400 ms, the frame at 449 must still be the pressed one and the next change
    // must come at exactly 450,000 microseconds. Together the two checks bound the pause from both
    // sides.
    EXPECT_TRUE(SameScreen(host.FrameAt(release_ms + 49), Pressed(c)));
    EXPECT_EQ(host.NextChangeUsAfter(release_ms), (release_ms + 50) * 1000);
    if (c.quits) {
      EXPECT_TRUE(QuitRequested);
    } else {
      // The box's white border.
      EXPECT_EQ(At(host.FrameAt(release_ms + 50), 146, 121), 15);
    }
    // Holds for both buttons: each run leaves in the normal way, and clicks on the panel or the
    // box never count as moves.
    EXPECT_TRUE(EndsWith(host.console, kExitLines));
    EXPECT_EQ(host.shutdown_code, 0);
    EXPECT_EQ(MoveCount, 0);
  }
};

TEST_F(Panel, TextsStayInsideTheirAreas) {
  // Both looks of a label share one area, which starts one pixel inside the button's frame, so
  // neither position may touch the frame.
  for (const PlacedText& placed : kPanelTexts) screen_film::ExpectInkInside(placed);
}

TEST_F(Panel, DrawnAtStartUp) {
  FilmingHost host;
  host.Escape(100);
  ASSERT_EQ(RunScenario(host), 0);
  Frame screen = CurrentFrame();

  // Outside the board's cells everything is the panel's, on black.
  Canvas expected(screen);
  for (int y = 0; y < screen_film::kScreenHeight; ++y) {
    for (int x = 0; x < screen_film::kScreenWidth; ++x) {
      // The board takes 320 by 440 pixels from (10, 10), and the extra cell 40 by 40 to the right
      // of its bottom row. Those pixels are copied from the screen under test, so they compare
      // equal to themselves and this test says nothing about the tiles.
      bool in_grid = x >= 10 && x <= 329 && y >= 10 && y <= 449;
      bool in_extra = x >= 330 && x <= 369 && y >= 410 && y <= 449;
      if (!in_grid && !in_extra) expected.Dot(x, y, 0);
    }
  }
  // Drawing order matters where things cross: the line at x 635 runs down to y 470, through the
  // web address's rows 451 to 479, so the address is drawn after it and its colour 8 wins.
  expected.Rectangle({420, 410, 570, 450}, 15)
      .Text(InkOf("quit label"), 15)
      .Rectangle({420, 350, 570, 390}, 15)
      .Text(InkOf("about label"), 15)
      .Text(InkOf("maker's name"), 7)
      .Line(627, 10, 627, 445, 7)
      .Line(630, 10, 630, 450, 7)
      .Line(635, 10, 635, 470, 7)
      .Text(InkOf("web address"), 8)
      .Text(InkOf("caption"), 15)
      .Text(InkOf("counter"), 15);
  EXPECT_TRUE(SameScreen(screen, expected.frame));
}

TEST_P(PanelButton, HighlightedWhileThePointerIsOverItAndPlainAfter) {
  const ButtonCase& c = GetParam();
  FilmingHost host;
  host.MoveTo(100, c.inside.x, c.inside.y);
  host.MoveTo(300, kOffButtons.x, kOffButtons.y);
  host.Escape(400);
  ASSERT_EQ(RunScenario(host), 0);
  // Each look is sampled between two events: 200 lies between entering at 100 and leaving at 300,
  // and 350 between leaving and Escape. The second comparison proves that the highlight is fully
  // undone.
  EXPECT_TRUE(SameScreen(host.FrameAt(200), Highlighted(c)));
  EXPECT_TRUE(SameScreen(host.FrameAt(350), StartupScreen()));
  EXPECT_TRUE(EndsWith(host.console, kExitLines));
  // Passing over a button makes no sound, though this run has a card.
  EXPECT_TRUE(host.samples.empty());
}

TEST_P(PanelButton, PressMovedOffAndReleasedElsewhereStillActs) {
  const ButtonCase& c = GetParam();
  FilmingHost host;
  host.WithoutCard();
  host.MoveTo(100, c.inside.x, c.inside.y);
  host.Press(200, c.inside.x, c.inside.y);
  host.MoveTo(300, kOffButtons.x, kOffButtons.y);
  host.Release(400, kOffButtons.x, kOffButtons.y);
  // The action is due at 450, which is the release at 400 plus the 50 ms pause; the closing events
  // are counted from there.
  ScriptTheEnd(host, c, 450);
  ASSERT_EQ(RunScenario(host), 0);
  // The pointer left at 300, yet the pressed look stays for as long as the mouse button is down.
  EXPECT_TRUE(SameScreen(host.FrameAt(350), Pressed(c)));
  ExpectActionAfterPause(host, c, 400);
}

TEST_P(PanelButton, EnteringWithTheButtonHeldIsAPress) {
  const ButtonCase& c = GetParam();
  FilmingHost host;
  host.WithoutCard();
  host.Press(100, kOffButtons.x, kOffButtons.y);
  host.MoveTo(200, c.inside.x, c.inside.y);
  host.Release(300, c.inside.x, c.inside.y);
  ScriptTheEnd(host, c, 350);
  ASSERT_EQ(RunScenario(host), 0);
  // A press over neither button changes nothing on screen. The button reacts only when the pointer
  // arrives at 200 with the mouse button still down.
  EXPECT_TRUE(SameScreen(host.FrameAt(150), StartupScreen()));
  EXPECT_TRUE(SameScreen(host.FrameAt(250), Pressed(c)));
  ExpectActionAfterPause(host, c, 300);
}

TEST_P(PanelButton, ClickActsFiftyMillisecondsAfterTheRelease) {
  const ButtonCase& c = GetParam();
  FilmingHost host;
  host.WithoutCard();
  host.MoveTo(100, c.inside.x, c.inside.y);
  host.Click(200, c.inside.x, c.inside.y);
  ScriptTheEnd(host, c, 250);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_TRUE(SameScreen(host.FrameAt(150), Highlighted(c)));
  // The click's release counts as coming at 200 too, so the pressed look must hold at 249 and the
  // action come at 250.
  ExpectActionAfterPause(host, c, 200);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, PanelButton, ::testing::Values(kAbout, kQuit),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panel, ButtonAreasIncludeTheirFrames) {
  struct Case {
    ScreenPoint point;
    // Compared by address below, so it must point at kAbout or kQuit themselves, not at a copy.
    const ButtonCase* over;  // the button whose area holds it, or none
  };
  // Each edge is tried on its last pixel inside and the first one outside: x 420 and 570 belong to
  // a button, 419 and 571 do not. Rows 391 to 409 between the buttons belong to neither.
  const Case cases[] = {
      {{420, 370}, &kAbout}, {{570, 370}, &kAbout}, {{419, 370}, nullptr}, {{571, 370}, nullptr},
      {{495, 350}, &kAbout}, {{495, 390}, &kAbout}, {{495, 349}, nullptr}, {{495, 391}, nullptr},
      {{420, 430}, &kQuit},  {{570, 430}, &kQuit},  {{419, 430}, nullptr}, {{571, 430}, nullptr},
      {{495, 410}, &kQuit},  {{495, 450}, &kQuit},  {{495, 409}, nullptr}, {{495, 451}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
    // The area functions are asked directly first, then the whole program is run with the pointer
    // on the same point, so the loop and the functions must agree on the border.
    EXPECT_EQ(InAboutButton(ScreenPoint{c.point.x, c.point.y}), c.over == &kAbout);
    EXPECT_EQ(InQuitButton(ScreenPoint{c.point.x, c.point.y}), c.over == &kQuit);

    FilmingHost host;
    host.MoveTo(100, c.point.x, c.point.y);
    host.MoveTo(300, kOffButtons.x, kOffButtons.y);
    host.Escape(400);
    ASSERT_EQ(RunScenario(host), 0);
    Frame expected = c.over ? Highlighted(*c.over) : StartupScreen();
    EXPECT_TRUE(SameScreen(host.FrameAt(200), expected));
  }
}

std::vector<uint8_t> ClipFileStart() {
  std::ifstream in("zvuk.wav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // Cuts the file to the part that is played. A shorter or absent file would be filled up with
  // zeros here rather than fail at once.
  bytes.resize(QuitClipSize);
  return bytes;
}

// Gives the quit button's own tests a suite name of their own while sharing the looks and inks of
// Panel.
class QuitButton : public Panel {};

TEST_F(QuitButton, QuitsWithTheClipTheExitLinesAndCode0) {
  Frame quit_look = AfterTheQuit();
  std::vector<uint8_t> clip = ClipFileStart();
  // The screen, exit lines and exit code must be the same with and without a card; only the
  // recorded sound differs.
  for (bool card : {true, false}) {
    SCOPED_TRACE(card ? "sound card" : "no sound card");
    FilmingHost host;
    if (!card) host.WithoutCard();
    host.MoveTo(100, kQuit.inside.x, kQuit.inside.y);
    host.Click(200, kQuit.inside.x, kQuit.inside.y);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_TRUE(QuitRequested);
    EXPECT_TRUE(EndsWith(host.console, kExitLines));
    EXPECT_EQ(host.shutdown_code, 0);
    // The last frame shown, so the button was drawn plain again before the program closed.
    EXPECT_TRUE(SameScreen(CurrentFrame(), quit_look));
    if (card) {
      // Exactly one sound in the whole run, checked before it is indexed.
      ASSERT_EQ(host.samples.size(), 1u);
      EXPECT_EQ(host.samples[0].samples, clip);
      // The click at 200 ms plus the 50 ms pause: the clip belongs to the action, not to the
      // press.
      EXPECT_GE(host.samples[0].time_us, 250'000u);
    } else {
      EXPECT_TRUE(host.samples.empty());
    }
  }
}

// The main loop is held by a press on tile 2, which cannot move, while
// Escape is typed and the pointer goes onto the quit button; on the release
// the next pass reads Escape and finds the pointer on the button.
TEST_F(QuitButton, EscapeOfTheSamePassStillRunsOnePassOfTheButton) {
  struct Case {
    const char* what;
    // Whether the mouse button goes down again in the same millisecond as the release that frees
    // the main loop.
    bool pressed_at_once;
  };
  Frame quit_look = AfterTheQuit();
  for (const Case& c : {Case{"no press", false}, Case{"a press at that instant", true}}) {
    SCOPED_TRACE(c.what);
    FilmingHost host;
    host.Press(100, 30, 30);
    // Typed while the loop waits for the release, so it stays unread until 300.
    host.Escape(150);
    host.MoveTo(200, kQuit.inside.x, kQuit.inside.y);
    host.Release(300, kQuit.inside.x, kQuit.inside.y);
    if (c.pressed_at_once) {
      // Scripted after the release of the same time, so the button goes up and down again at 300
      // and is held until 400.
      host.Press(300, kQuit.inside.x, kQuit.inside.y);
      host.Release(400, kQuit.inside.x, kQuit.inside.y);
    }
    ASSERT_EQ(RunScenario(host), 0);
    if (c.pressed_at_once) {
      EXPECT_TRUE(SameScreen(host.FrameAt(350), Pressed(kQuit)));
    } else {
      // Without a press, the highlight has no fixed moment to sample, so the film is searched for
      // it.
      EXPECT_TRUE(host.Showed(Highlighted(kQuit)));
    }
    // Without a press the highlight is taken away again before the end and the screen is as at
    // start-up. With one, the button's action runs in full although Escape has already been read.
    EXPECT_TRUE(SameScreen(CurrentFrame(), c.pressed_at_once ? quit_look : StartupScreen()));
    // The clip shows whether the action ran: one sound after a press, none when the pointer only
    // rested on the button.
    EXPECT_EQ(host.samples.size(), c.pressed_at_once ? 1u : 0u);
    EXPECT_TRUE(EndsWith(host.console, kExitLines));
    EXPECT_EQ(MoveCount, 0);
  }
}

}  // namespace
