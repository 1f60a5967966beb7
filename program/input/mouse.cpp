/*
 * Wraps the mouse driver's calls: the function number goes in through ax, and results come back in
 * the registers.
 */
#include "input/mouse.h"

#include "platform/interrupts.h"

namespace {
constexpr uint8_t MouseInterrupt = 0x33;
}  // namespace

void MouseReset() {
  Registers regs;
  regs.ax = 0;
  Intr(MouseInterrupt, regs);
}

void MouseShow() {
  Registers regs;
  regs.ax = 1;
  Intr(MouseInterrupt, regs);
}

void MouseHide() {
  Registers regs;
  regs.ax = 2;
  Intr(MouseInterrupt, regs);
}

void MouseGetPos(int16_t& x, int16_t& y) {
  Registers regs;
  regs.ax = 3;
  Intr(MouseInterrupt, regs);
  x = static_cast<int16_t>(regs.cx);
  y = static_cast<int16_t>(regs.dx);
}

bool MouseLeftDown() {
  Registers regs;
  // Function 5, unlike 3, also marks a held press as reported, so a quick click's queued release
  // can follow at a later call.
  regs.ax = 5;
  regs.bx = 0;
  Intr(MouseInterrupt, regs);
  return (regs.ax & 1) == 1;
}
