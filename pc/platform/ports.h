// The PC's I/O ports and real-mode memory, as the sound driver sees them.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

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

// A test can watch and answer every port access: when set, the hook handles it
// instead of the emulated devices.
struct PortHook {
  virtual ~PortHook() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};
void SetPortHook(PortHook* hook);

void ResetPorts();

}  // namespace platform
