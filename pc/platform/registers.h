// The registers a software interrupt takes and answers in.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
