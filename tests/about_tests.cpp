// The About box, opened from the side panel through the whole program on the
// scripted host: what it shows, its OK button, what closes it, and the
// screen it gives back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/moves.h"
#include "shell/about.h"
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

constexpr ScreenRect kBox = {145, 120, 425, 320};
constexpr ScreenRect kOkFrame = {245, 280, 315, 300};
constexpr ScreenRect kOkHighlight = {248, 283, 312, 297};
constexpr ScreenRect kAboutHighlight = {425, 355, 565, 385};

using screen_points::kAboutButton;
constexpr ScreenPoint kOk = screen_points::kOkButton;
// Beside the box, over neither panel button.
constexpr ScreenPoint kOff = {500, 300};

const PlacedText kBoxTexts[] = {
    {"title", {3, 0, 3}, {155, 134}, "Pulvaneta", {148, 135, 422, 168}},
    {"notice 1", {2, 0, 4}, {155, 170}, NoticeLines[0], {155, 170, 422, 189}},
    {"notice 2", {2, 0, 4}, {155, 190}, NoticeLines[1], {155, 190, 422, 209}},
    {"notice 3", {2, 0, 4}, {155, 210}, NoticeLines[2], {155, 210, 422, 229}},
    {"notice 4", {2, 0, 4}, {155, 230}, NoticeLines[3], {155, 230, 422, 249}},
    {"rights line", {2, 0, 4}, {155, 255}, RightsLine, {155, 255, 422, 274}},
    {"web address", {3, 0, 3}, {160, 280}, MakerWebAddress, {160, 281, 422, 308}},
};

// Drawn by the box and by the about button, but kept to no area here.
const PlacedText kOtherTexts[] = {
    {"ok", {0, 0, 1}, {257, 288}, "<<OK>>", {}},
    {"ok pressed", {0, 0, 1}, {258, 289}, "<<OK>>", {}},
    {"about label", {3, 0, 4}, {435, 348}, "O hre...", {}},
    {"about label pressed", {3, 0, 4}, {437, 350}, "O hre...", {}},
};

std::vector<uint8_t> ClipFileStart() {
  std::ifstream in("zvuk.wav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  bytes.resize(QuitClipSize);
  return bytes;
}

// The box stands on the screen: its black corner over the tile there, and
// its white border.
bool BoxShown(const Frame& screen) {
  return At(screen, 145, 120) == 0 && At(screen, 146, 121) == 15 && At(screen, 300, 125) == 15;
}

class AboutBox : public screen_film::InGameFolder {
 protected:
  static void SetUpTestSuite() {
    InGameFolder::SetUpTestSuite();
    for (const PlacedText& placed : kBoxTexts) inks_[placed.what] = screen_film::InkAlone(placed);
    for (const PlacedText& placed : kOtherTexts) {
      inks_[placed.what] = screen_film::InkAlone(placed);
    }
    StartupScreen();
  }

  static const Ink& InkOf(const std::string& what) { return inks_.at(what); }

  // Opens the box from the about button: released at 200 ms, so without a
  // card the box stands from 250 ms.
  static void ScriptOpening(FilmingHost& host, uint64_t start_ms = 100) {
    host.MoveTo(start_ms, kAboutButton.x, kAboutButton.y);
    host.Click(start_ms + 100, kAboutButton.x, kAboutButton.y);
  }

  // What the box covers, as it was saved: the about button highlighted again
  // after its press.
  static Frame BeforeTheBox() {
    return Canvas(StartupScreen())
        .Rectangle(kAboutHighlight, 15)
        .Text(InkOf("about label"), 14)
        .Text(InkOf("about label"), 0)
        .Text(InkOf("about label pressed"), 14)
        .Text(InkOf("about label pressed"), 0)
        .Text(InkOf("about label"), 14)
        .frame;
  }

  static Frame WithTheBox() {
    Canvas screen(BeforeTheBox());
    screen.Bar(kBox, 0).Rectangle({146, 121, 424, 319}, 15);
    for (int y = 125; y <= 133; y += 2) screen.Line(148, y, 422, y, 15);
    screen.Text(InkOf("title"), 15);
    for (const char* notice : {"notice 1", "notice 2", "notice 3", "notice 4"}) {
      screen.Text(InkOf(notice), 15);
    }
    return screen.Text(InkOf("rights line"), 14)
        .Text(InkOf("web address"), 8)
        .Line(190, 309, 410, 309, 8)
        .Line(180, 311, 410, 311, 8)
        .Rectangle(kOkFrame, 15)
        .Text(InkOf("ok"), 15)
        .frame;
  }

  static Frame OkHighlighted(const Frame& under) {
    return Canvas(under).Rectangle(kOkHighlight, 14).Text(InkOf("ok"), 14).frame;
  }
  // The label drawn black at its place, then yellow one pixel down and right.
  static Frame OkLabelPressed(const Frame& under) {
    return Canvas(under).Text(InkOf("ok"), 0).Text(InkOf("ok pressed"), 14).frame;
  }
  static Frame OkPlainAgain(const Frame& under) {
    return Canvas(under)
        .Rectangle(kOkHighlight, 0)
        .Rectangle(kOkFrame, 15)
        .Text(InkOf("ok"), 15)
        .frame;
  }

 private:
  static inline std::map<std::string, Ink> inks_;
};

TEST_F(AboutBox, TextsStayInsideTheirAreas) {
  for (const PlacedText& placed : kBoxTexts) screen_film::ExpectInkInside(placed);
}

TEST_F(AboutBox, SavedImageFitsItsBuffer) {
  EXPECT_LE(ImageSize(kBox.x1, kBox.y1, kBox.x2, kBox.y2), sizeof AboutSave);
}

TEST_F(AboutBox, StandsOverTheBoardWithTheAboutButtonHighlighted) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.Click(400, kOk.x, kOk.y);
  host.MoveTo(500, kOff.x, kOff.y);
  host.Escape(600);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.FirstUsWhen(BoxShown), 250'000u);
  EXPECT_TRUE(SameScreen(host.FrameAt(300), WithTheBox()));
  EXPECT_TRUE(SameScreen(CurrentFrame(), StartupScreen()));
}

TEST_F(AboutBox, ClicksOutsideOkDoNothing) {
  const ScreenPoint elsewhere[] = {
      {200, 200},                                      // a tile under the box
      {160, 130},                                      // the box's top left
      {400, 300},                                      // its bottom right
      {244, 290},                                      // one pixel beside OK, on each side
      {316, 290}, {280, 279}, {280, 301}, {100, 200},  // a tile beside the box
      {350, 430},                                      // tiles 88 and 46, next to the hole
      {270, 430}, {495, 370},                          // the panel's buttons
      {495, 430},
  };
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  uint64_t t = 400;
  for (ScreenPoint p : elsewhere) {
    host.Click(t, p.x, p.y);
    t += 100;
  }
  host.Click(t, kOk.x, kOk.y);
  host.MoveTo(t + 100, kOff.x, kOff.y);
  host.Escape(t + 200);
  ASSERT_EQ(RunScenario(host), 0);

  Frame with_box = WithTheBox();
  t = 400;
  for (ScreenPoint p : elsewhere) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
    EXPECT_TRUE(SameScreen(host.FrameAt(t + 50), with_box));
    t += 100;
  }
  EXPECT_EQ(MoveCount, 0);
  EXPECT_GE(host.ended_us, (t + 200) * 1000);  // not before the last Escape
  EXPECT_TRUE(SameScreen(CurrentFrame(), StartupScreen()));
}

// The frame's own lines count as the button: a click on any of them closes
// the box, and the screen comes back once the pointer leaves.
TEST_F(AboutBox, ClickOnEachEdgeOfOkCloses) {
  const ScreenPoint edges[] = {
      {kOkFrame.x1, 290}, {kOkFrame.x2, 290},         {280, kOkFrame.y1},
      {280, kOkFrame.y2}, {kOkFrame.x1, kOkFrame.y1}, {kOkFrame.x2, kOkFrame.y2},
  };
  for (ScreenPoint p : edges) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
    FilmingHost host;
    host.WithoutCard();
    ScriptOpening(host);
    host.Click(400, p.x, p.y);
    host.MoveTo(600, kOff.x, kOff.y);
    host.Escape(700);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_TRUE(SameScreen(host.FrameAt(550), BeforeTheBox()));
    EXPECT_TRUE(SameScreen(host.FrameAt(650), StartupScreen()));
    EXPECT_EQ(MoveCount, 0);
  }
}

TEST_F(AboutBox, HoverOnOkHighlightsItAndLeavingDrawsItsFrameAgain) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.MoveTo(400, kOk.x, kOk.y);
  host.MoveTo(500, 400, 300);  // inside the box
  host.Click(600, kOk.x, kOk.y);
  host.MoveTo(700, kOff.x, kOff.y);
  host.Escape(800);
  ASSERT_EQ(RunScenario(host), 0);
  Frame highlighted = OkHighlighted(WithTheBox());
  EXPECT_TRUE(SameScreen(host.FrameAt(450), highlighted));
  EXPECT_TRUE(SameScreen(host.FrameAt(550), OkPlainAgain(highlighted)));
  EXPECT_TRUE(SameScreen(CurrentFrame(), StartupScreen()));
}

TEST_F(AboutBox, PressOnOkMovedOffAndReleasedClosesAndReturnsAtOnce) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.Press(400, kOk.x, kOk.y);
  host.MoveTo(500, kOff.x, kOff.y);
  host.Release(600, kOff.x, kOff.y);
  host.Escape(800);
  ASSERT_EQ(RunScenario(host), 0);
  Frame pressed = OkLabelPressed(OkHighlighted(WithTheBox()));
  EXPECT_TRUE(SameScreen(host.FrameAt(450), pressed));
  EXPECT_TRUE(SameScreen(host.FrameAt(599), pressed));
  // Closed 50 ms after the release, and the about button plain at the same
  // moment: the box has returned.
  EXPECT_EQ(host.NextChangeUsAfter(600), 650'000u);
  EXPECT_TRUE(SameScreen(host.FrameAt(650), StartupScreen()));
  EXPECT_EQ(ButtonLoopPos.x, kOff.x);
  EXPECT_EQ(ButtonLoopPos.y, kOff.y);
}

TEST_F(AboutBox, ReleasedOnOkClosesButReturnsOnlyWhenThePointerLeaves) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.Click(400, kOk.x, kOk.y);
  host.Press(600, kOk.x, kOk.y);
  host.Release(700, kOk.x, kOk.y);
  host.MoveTo(900, kOff.x, kOff.y);
  host.Escape(1000);
  ASSERT_EQ(RunScenario(host), 0);
  Frame before = BeforeTheBox();
  Frame flash = OkLabelPressed(before);
  EXPECT_TRUE(SameScreen(host.FrameAt(449), OkLabelPressed(OkHighlighted(WithTheBox()))));
  EXPECT_TRUE(SameScreen(host.FrameAt(450), before));
  EXPECT_TRUE(SameScreen(host.FrameAt(650), flash));
  EXPECT_TRUE(SameScreen(host.FrameAt(749), flash));
  EXPECT_TRUE(SameScreen(host.FrameAt(750), before));
  EXPECT_TRUE(SameScreen(host.FrameAt(950), StartupScreen()));
}

// A tap brings the jump and the click at one instant. The OK button's loop,
// which the box's close left running, reads the pointer gone and ends; the
// press is the quit button's, which the main loop enters next.
TEST_F(AboutBox, AJumpFromOkAfterTheCloseWithAClickAtOnceReachesTheQuitButton) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.Click(400, kOk.x, kOk.y);
  host.Click(1000, screen_points::kQuitButton.x, screen_points::kQuitButton.y);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_TRUE(QuitRequested);
  EXPECT_TRUE(EndsWith(host.console, kExitLines));
  // The quit follows the release's 50 ms pause, and the box was not closed again.
  EXPECT_EQ(host.now_us, 1'050'000u);
  EXPECT_TRUE(SameScreen(host.FrameAt(999), BeforeTheBox()));
}

TEST_F(AboutBox, EnteringOkWithTheButtonHeldIsAPress) {
  FilmingHost host;
  host.WithoutCard();
  ScriptOpening(host);
  host.Press(400, 200, 200);  // on a tile under the box
  host.MoveTo(500, kOk.x, kOk.y);
  host.Release(600, kOk.x, kOk.y);
  host.MoveTo(700, kOff.x, kOff.y);
  host.Escape(800);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_TRUE(SameScreen(host.FrameAt(450), WithTheBox()));
  EXPECT_TRUE(SameScreen(host.FrameAt(550), OkLabelPressed(OkHighlighted(WithTheBox()))));
  EXPECT_TRUE(SameScreen(host.FrameAt(650), BeforeTheBox()));
  EXPECT_TRUE(SameScreen(host.FrameAt(750), StartupScreen()));
  EXPECT_EQ(MoveCount, 0);
}

// With a card. Between the two openings three moves bring the hole under
// the box, so the second close must give back the board as it is then.
TEST_F(AboutBox, EveryOpeningPlaysTheClipFirstAndSavesTheScreenAnew) {
  std::vector<uint8_t> clip = ClipFileStart();
  FilmingHost host;
  ScriptOpening(host, 100);
  host.Click(500, kOk.x, kOk.y);
  host.MoveTo(600, kOff.x, kOff.y);
  host.Click(700, 310, 390);
  host.Click(800, 310, 350);
  host.Click(900, 310, 310);
  ScriptOpening(host, 1100);
  host.Click(1500, kOk.x, kOk.y);
  host.MoveTo(1600, kOff.x, kOff.y);
  host.Escape(1700);
  ASSERT_EQ(RunScenario(host), 0);

  ASSERT_EQ(host.samples.size(), 2u);
  const uint64_t releases_ms[] = {200, 1200};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "opening " << i + 1);
    EXPECT_EQ(host.samples[i].samples, clip);
    EXPECT_GE(host.samples[i].time_us, (releases_ms[i] + 50) * 1000);
    uint64_t shown_us = host.FirstUsWhen(BoxShown, releases_ms[i]);
    EXPECT_GE(shown_us, host.samples[i].time_us);
    EXPECT_TRUE(SameScreen(host.FrameAt(shown_us / 1000), WithTheBox(), kBox));
  }

  EXPECT_EQ(MoveCount, 3);
  const Frame& board_before = host.FrameAt(1000);
  ASSERT_EQ(At(board_before, 300, 300), 0);  // the hole, under the box
  EXPECT_TRUE(SameScreen(CurrentFrame(), board_before));
}

TEST_F(AboutBox, EscapeWhileItIsOpenEndsTheGameOnlyAfterItCloses) {
  FilmingHost host;
  ScriptOpening(host);
  host.Key(400, 'x');
  host.Escape(400);
  host.Click(600, kOk.x, kOk.y);
  host.MoveTo(700, kOff.x, kOff.y);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_TRUE(SameScreen(host.FrameAt(550), WithTheBox()));
  EXPECT_GE(host.ended_us, 700'000u);
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(host.samples.size(), 1u);  // the box's clip; Escape plays none
  EXPECT_TRUE(EndsWith(host.console, kExitLines));
  EXPECT_TRUE(SameScreen(CurrentFrame(), StartupScreen()));
}

}  // namespace
