// Software interrupts of the PC: registers in, registers out.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Issues software interrupt number with regs; the handler writes its answers back.
void Intr(uint8_t number, Registers& regs);
