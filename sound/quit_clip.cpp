/*
 * PlayQuitClip returns at once, without filling the buffer or starting a sound.
 */
#include "sound/quit_clip.h"

uint8_t QuitClip[QuitClipSize];

void PlayQuitClip() {}
