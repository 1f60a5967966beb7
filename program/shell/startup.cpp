/*
 * Takes the program through one fixed sequence: sound probe on the text console, graphics screen,
 * board and panel, main loop, then text again for the exit lines.
 */
#include "shell/startup.h"

#include "board/board.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "shell/main_loop.h"
#include "shell/probe_sound.h"
#include "shell/side_panel.h"

const char MakerWebAddress[] = "http://kovprograms.sk";
const char CreditLine[] = "Naprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]";

// sizeof also counts the closing zero, hence the minus 1.
static_assert(sizeof MakerWebAddress - 1 == 21);
static_assert(sizeof CreditLine - 1 == 65);

namespace {
int16_t GraphDriver;
int16_t GraphMode;
}  // namespace

void PulvanetaMain() {
  // Comes before InitGraph because its prompt needs the text console.
  ProbeSound();

  // Detect makes InitGraph choose the driver and mode itself.
  GraphDriver = Detect;
  InitGraph(GraphDriver, GraphMode, "");
  // The clear starts at (1, 1): row 0 and column 0 stay as InitGraph left them.
  SetFillStyle(EmptyFill, Black);
  Bar(1, 1, GetMaxX(), GetMaxY());

  LayOutBoard();
  DrawSidePanel();
  RunMainLoop();

  CloseGraph();
  ConsoleWriteLine("Pulvaneta for DOS 0.9");
  ConsoleWriteLine(CreditLine);
  ExitProgram(0);
}
