#include "platform/interrupts.h"

#include "platform/mouse_driver.h"

void Intr(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x33:
      platform::MouseDriverInterrupt(regs);
      break;
    default:
      // Nothing else is installed behind an interrupt: registers unchanged.
      break;
  }
}
