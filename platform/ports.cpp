/*
 * Inert port and memory access: reads yield 0xFF, writes and hooks are dropped, PhysicalMemory
 * returns null.
 */
#include "platform/ports.h"

uint8_t PortIn(uint16_t) { return 0xFF; }
void PortOut(uint16_t, uint8_t) {}

namespace platform {
FarPtr RealModeAddress(const void*, size_t) { return FarPtr{}; }
const uint8_t* PhysicalMemory(uint32_t, size_t) { return nullptr; }
void SetPortHook(PortHook*) {}
void ResetPorts() {}
}  // namespace platform
