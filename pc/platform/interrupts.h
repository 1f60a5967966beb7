// Software interrupts of the PC: registers in, registers out.
#pragma once

#include <cstdint>

#include "platform/registers.h"

// Issues software interrupt number with regs; the handler writes its answers back.
void Intr(uint8_t number, Registers& regs);
