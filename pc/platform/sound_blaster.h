// The sound card's digital sound processor at base port 0x220. It answers a
// reset when the host has an audio output, and plays 8-bit single-cycle DMA
// transfers through it.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint16_t kSoundBlasterBase = 0x220;

// The sixteen ports from the base.
bool IsSoundBlasterPort(uint16_t port);
uint8_t SoundBlasterIn(uint16_t port);
void SoundBlasterOut(uint16_t port, uint8_t value);

void ResetSoundBlaster();

}  // namespace platform
