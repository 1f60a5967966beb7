// The sound output chosen at start-up, the card it plays through, and the
// clips read from files.
#pragma once

#include <cstdint>

#include "platform/dos.h"

inline constexpr int16_t SoundCard = 1;
inline constexpr int16_t PcSpeaker = 2;
extern int16_t SoundMode;

// The card's base port, as an index: 2 for 0x220.
inline constexpr uint16_t CardBaseIndex = 2;

inline constexpr uint16_t KnockClipSize = 4093;
extern uint8_t KnockClip[KnockClipSize];

// The one file variable through which both clips are read.
extern UntypedFile ClipFile;
