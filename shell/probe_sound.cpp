#include "shell/probe_sound.h"

int16_t SoundMode;
uint8_t KnockClip[KnockClipSize];
UntypedFile ClipFile;

// To be built with the sound card: until then no probe, no dialogue.
void ProbeSound() {}
