// The PC's I/O ports, and its real-mode memory, as the sound driver sees them.
#pragma once

#include <cstdint>

#include "platform/memory.h"

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

namespace platform {

// A test can watch and answer every port access: when set, the hook handles it
// instead of the emulated devices.
struct PortHook {
  virtual ~PortHook() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};
void SetPortHook(PortHook* hook);

// The devices behind the ports back to power-on, and no hook.
void ResetPorts();

}  // namespace platform
