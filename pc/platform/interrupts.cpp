#include "platform/interrupts.h"

#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace {

// The mouse driver's functions that report the pointer and the buttons: the
// machine first takes what the host has for it.
bool MouseFunctionPolls(uint16_t function) {
  return function == 3 || function == 5;
}

}  // namespace

void Intr(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x33:
      if (MouseFunctionPolls(regs.ax)) platform::Poll();
      platform::MouseDriverInterrupt(regs);
      break;
    default:
      // Nothing else is installed behind an interrupt: registers unchanged.
      break;
  }
}
