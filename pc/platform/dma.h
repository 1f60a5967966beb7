// The first DMA controller of the PC (8237), as far as channel 1 goes: the
// channel through which the sound card fetches its samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Ports 0x00 to 0x0F and the page registers 0x81 to 0x8F.
bool IsDmaPort(uint16_t port);
void DmaPortOut(uint16_t port, uint8_t value);

// The card asks channel 1 for up to wanted bytes of a memory-to-card
// transfer: copies them into out and gives how many came. Nothing comes
// while the channel is masked or not programmed for reading memory.
size_t DmaChannel1Fetch(uint8_t* out, size_t wanted);

void ResetDma();

}  // namespace platform
