// The PC's real-mode memory, as far as the program's buffers and the DMA
// controller see it.
#pragma once

#include <cstddef>
#include <cstdint>

// A real-mode address: segment * 16 + offset.
struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

namespace platform {

// Places a buffer of the program's in real-mode memory and gives its address.
// The buffer never crosses a 64 KB physical block.
FarPtr RealModeAddress(const void* buffer, size_t size);
// The bytes at a physical address, as the DMA controller reads them; nullptr
// when nothing lies there.
const uint8_t* PhysicalMemory(uint32_t physical_address, size_t count);

// Nothing placed, as at power-on.
void ResetMemory();

}  // namespace platform
