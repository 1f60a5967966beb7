// The sound probe and the start-up dialogue on the text console.
#pragma once

#include <cstdint>

#include "platform/dos.h"

inline constexpr int16_t SoundCard = 1;
inline constexpr int16_t PcSpeaker = 2;
extern int16_t SoundMode;

inline constexpr uint16_t KnockClipSize = 4093;
extern uint8_t KnockClip[KnockClipSize];

// The one file variable through which both clips are read.
extern UntypedFile ClipFile;

// The key last read at the K/P prompt.
extern uint8_t PromptKey;

void ProbeSound();
