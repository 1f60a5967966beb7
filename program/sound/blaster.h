// The sound card's digital sound processor at a base port, and one DMA
// transfer of 8-bit samples on channel 1.
#pragma once

#include <cstdint>

#include "platform/ports.h"

bool ResetDSP(uint16_t BaseIndex);
void PlayBack(FarPtr Buffer, uint16_t Count, uint16_t Rate);

// The port numbers of the last reset; 0 before the first.
extern uint16_t ResetPort, ReadDataPort, WriteDataPort, WriteStatusPort, ReadStatusPort;
