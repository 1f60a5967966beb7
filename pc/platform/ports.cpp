#include "platform/ports.h"

#include "platform/dma.h"
#include "platform/sound_blaster.h"

namespace platform {
namespace {

// What a port with nothing behind it reads: the open bus.
constexpr uint8_t kOpenBus = 0xFF;

PortHook* port_hook = nullptr;

}  // namespace

void SetPortHook(PortHook* hook) {
  port_hook = hook;
}

void ResetPorts() {
  port_hook = nullptr;
  ResetSoundBlaster();
  ResetDma();
}

}  // namespace platform

uint8_t PortIn(uint16_t port) {
  using namespace platform;
  if (port_hook != nullptr) return port_hook->In(port);
  if (IsSoundBlasterPort(port)) return SoundBlasterIn(port);
  // The DMA controller's registers are only written by the program.
  return kOpenBus;
}

void PortOut(uint16_t port, uint8_t value) {
  using namespace platform;
  if (port_hook != nullptr) {
    port_hook->Out(port, value);
  } else if (IsSoundBlasterPort(port)) {
    SoundBlasterOut(port, value);
  } else if (IsDmaPort(port)) {
    DmaPortOut(port, value);
  }
}
