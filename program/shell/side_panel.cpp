#include "shell/side_panel.h"

#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "shell/about.h"
#include "shell/startup.h"
#include "sound/quit_clip.h"

ScreenPoint ButtonLoopPos;

namespace {

constexpr int16_t LabelSize = 4;

// One push button of the panel, in screen pixels, both corners included.
struct PushButton {
  ScreenRect frame;  // also the area where the pointer counts as over it
  ScreenPoint label_at;
  ScreenRect highlight;
  ScreenPoint pressed_label_at;
  const char* label;
};

constexpr PushButton AboutButton = {
    {420, 350, 570, 390}, {435, 348}, {425, 355, 565, 385}, {437, 350}, "O hre..."};
constexpr PushButton QuitButton = {
    {420, 410, 570, 450}, {435, 408}, {425, 415, 565, 445}, {437, 410}, "Koniec"};

// The area is the frame itself, for the main loop's entry test and for the
// button's own loop alike.
bool InButton(const PushButton& button, ScreenPoint p) {
  return p.x >= button.frame.x1 && p.x <= button.frame.x2 && p.y >= button.frame.y1 &&
         p.y <= button.frame.y2;
}

void DrawLabel(int16_t x, int16_t y, int16_t color, const char* label) {
  SetTextStyle(SansSerifFont, Horizontal, LabelSize);
  SetColor(color);
  OutTextXY(x, y, label);
}

void DrawFrameAndLabel(const PushButton& button) {
  SetColor(White);
  Rectangle(button.frame.x1, button.frame.y1, button.frame.x2, button.frame.y2);
  SetTextStyle(SansSerifFont, Horizontal, LabelSize);
  OutTextXY(button.label_at.x, button.label_at.y, button.label);
}

void DrawHighlighted(const PushButton& button) {
  MouseHide();
  SetColor(White);
  Rectangle(button.highlight.x1, button.highlight.y1, button.highlight.x2, button.highlight.y2);
  DrawLabel(button.label_at.x, button.label_at.y, Yellow, button.label);
  MouseShow();
}

// The label is erased by drawing it in black, then drawn again further down
// and to the right.
void DrawPressed(const PushButton& button) {
  MouseHide();
  DrawLabel(button.label_at.x, button.label_at.y, Black, button.label);
  DrawLabel(button.pressed_label_at.x, button.pressed_label_at.y, Yellow, button.label);
  MouseShow();
}

void DrawPlain(const PushButton& button) {
  MouseHide();
  SetColor(Black);
  Rectangle(button.highlight.x1, button.highlight.y1, button.highlight.x2, button.highlight.y2);
  DrawLabel(button.label_at.x, button.label_at.y, White, button.label);
  MouseShow();
}

// A press counts wherever the pointer goes while the button is held; the
// action follows the release after a short pause.
void AwaitReleaseAndPause() {
  while (MouseLeftDown()) {
  }
  Delay(50);
}

}  // namespace

bool InAboutButton(ScreenPoint p) {
  return InButton(AboutButton, p);
}
bool InQuitButton(ScreenPoint p) {
  return InButton(QuitButton, p);
}

void DrawSidePanel() {
  DrawFrameAndLabel(QuitButton);
  DrawFrameAndLabel(AboutButton);

  SetTextStyle(SansSerifFont, Vertical, LabelSize);
  SetColor(LightGrey);
  OutTextXY(590, 10, "K.O.V.programs");
  Line(627, 10, 627, 445);
  Line(630, 10, 630, 450);
  Line(635, 10, 635, 470);

  SetTextStyle(TriplexFont, Horizontal, 3);
  SetColor(DarkGrey);
  OutTextXY(360, 450, MakerWebAddress);

  SetTextStyle(ScriptFont, Horizontal, 3);
  SetColor(White);
  OutTextXY(422, 20, "Posuny: ");

  // The counter's first value, where every later one is drawn.
  SetTextStyle(DefaultFont, Horizontal, 1);
  SetColor(White);
  OutTextXY(500, 40, "0");
}

void TrackAboutButton() {
  DrawHighlighted(AboutButton);
  do {
    MouseGetPos(ButtonLoopPos.x, ButtonLoopPos.y);
    if (MouseLeftDown()) {
      DrawPressed(AboutButton);
      AwaitReleaseAndPause();
      // Back to the highlighted look before the box covers the board.
      MouseHide();
      DrawLabel(AboutButton.pressed_label_at.x, AboutButton.pressed_label_at.y, Black,
                AboutButton.label);
      DrawLabel(AboutButton.label_at.x, AboutButton.label_at.y, Yellow, AboutButton.label);
      MouseShow();
      // Leaves ButtonLoopPos where the box last read the pointer, off its OK
      // button, so the loop usually ends right after.
      ShowAbout();
    }
  } while (InButton(AboutButton, ButtonLoopPos));
  DrawPlain(AboutButton);
}

void TrackQuitButton() {
  DrawHighlighted(QuitButton);
  do {
    MouseGetPos(ButtonLoopPos.x, ButtonLoopPos.y);
    if (MouseLeftDown()) {
      DrawPressed(QuitButton);
      AwaitReleaseAndPause();
      PlayQuitClip();
      QuitRequested = true;
    }
  } while (InButton(QuitButton, ButtonLoopPos) && !QuitRequested);
  // On a quit the pressed label stays under the plain one: the screen closes
  // right after.
  DrawPlain(QuitButton);
}
