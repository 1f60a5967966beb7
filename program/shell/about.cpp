#include "shell/about.h"

#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "shell/main_loop.h"
#include "shell/side_panel.h"
#include "shell/startup.h"
#include "sound/quit_clip.h"

uint8_t AboutSave[AboutSaveSize];
bool AboutClosed;

namespace {

// The notice of rights; the box is laid out for lines of 43, 44, 44 and 40
// characters.
constexpr char NoticeLine1[] = "Vsetky prava vyrobcu a vlastnika autorskych";
constexpr char NoticeLine2[] = "prav k dielu Pulvaneta su vyhradene. Bez ich";
constexpr char NoticeLine3[] = "suhlasu je zakazane pozicovanie, kopirovanie";
constexpr char NoticeLine4[] = "alebo verejne pouzivanie tohto programu.";
static_assert(sizeof NoticeLine1 - 1 == 43);
static_assert(sizeof NoticeLine2 - 1 == 44);
static_assert(sizeof NoticeLine3 - 1 == 44);
static_assert(sizeof NoticeLine4 - 1 == 40);

constexpr char OkLabel[] = "<<OK>>";

// The OK button's area is its frame, both for entering its loop and for
// leaving it.
bool InOkButton(ScreenPoint p) {
  return p.x >= 245 && p.x <= 315 && p.y >= 280 && p.y <= 300;
}

void DrawBox() {
  SetFillStyle(SolidFill, Black);
  Bar(145, 120, 425, 320);
  SetColor(White);
  Rectangle(146, 121, 424, 319);
  for (int16_t y = 125; y <= 133; y += 2) Line(148, y, 422, y);

  SetTextStyle(SansSerifFont, Horizontal, 3);
  OutTextXY(155, 134, "Pulvaneta");

  SetTextStyle(SmallFont, Horizontal, 4);
  int16_t line_y = 170;
  for (const char* line : NoticeLines) {
    OutTextXY(155, line_y, line);
    line_y += 20;
  }
  SetColor(Yellow);
  OutTextXY(155, 255, RightsLine);

  SetTextStyle(SansSerifFont, Horizontal, 3);
  SetColor(DarkGrey);
  OutTextXY(160, 280, MakerWebAddress);
  Line(190, 309, 410, 309);
  Line(180, 311, 410, 311);

  SetColor(White);
  Rectangle(245, 280, 315, 300);
  SetTextStyle(DefaultFont, Horizontal, 1);
  OutTextXY(257, 288, OkLabel);
}

void DrawOkHighlighted() {
  MouseHide();
  SetColor(Yellow);
  Rectangle(248, 283, 312, 297);
  SetTextStyle(DefaultFont, Horizontal, 1);
  SetColor(Yellow);
  OutTextXY(257, 288, OkLabel);
  MouseShow();
}

void DrawOkPressed() {
  MouseHide();
  SetTextStyle(DefaultFont, Horizontal, 1);
  SetColor(Black);
  OutTextXY(257, 288, OkLabel);
  SetColor(Yellow);
  OutTextXY(258, 289, OkLabel);
  MouseShow();
}

void DrawOkPlain() {
  MouseHide();
  SetColor(Black);
  Rectangle(248, 283, 312, 297);
  SetColor(White);
  Rectangle(245, 280, 315, 300);
  SetTextStyle(DefaultFont, Horizontal, 1);
  OutTextXY(257, 288, OkLabel);
  MouseShow();
}

// Puts back what the box covered.
void CloseBox() {
  MouseHide();
  PutImage(145, 120, AboutSave, sizeof AboutSave, NormalPut);
  MouseShow();
}

}  // namespace

const char* const NoticeLines[NoticeLineCount] = {NoticeLine1, NoticeLine2, NoticeLine3,
                                                  NoticeLine4};
const char RightsLine[] = "(c) 1996 Drzitel prav: K.O.V.programs";
static_assert(sizeof RightsLine - 1 == 37);

void ShowAbout() {
  // The clip plays on by itself while the box is drawn.
  PlayQuitClip();

  MouseHide();
  // Saved without the cursor, which is hidden.
  GetImage(145, 120, 425, 320, AboutSave, sizeof AboutSave);
  DrawBox();
  MouseShow();

  AboutClosed = false;
  do {
    MouseGetPos(PointerPos.x, PointerPos.y);
    if (InOkButton(PointerPos)) {
      DrawOkHighlighted();
      // Stays in this loop while the pointer is on the button, even after
      // the box has closed: another press there redraws the pressed label
      // over the restored screen, and the next close removes it.
      do {
        MouseGetPos(ButtonLoopPos.x, ButtonLoopPos.y);
        if (MouseLeftDown()) {
          DrawOkPressed();
          while (MouseLeftDown()) {
          }
          Delay(50);
          CloseBox();
          AboutClosed = true;
        }
      } while (InOkButton(ButtonLoopPos));
      if (!AboutClosed) DrawOkPlain();
    }
  } while (!AboutClosed);
}
