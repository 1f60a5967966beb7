/*
 * Holds the shared sound state; SoundMode starts at 0, neither SoundCard nor PcSpeaker.
 */
#include "sound/sound_mode.h"

int16_t SoundMode;
uint8_t KnockClip[KnockClipSize];
UntypedFile ClipFile;
