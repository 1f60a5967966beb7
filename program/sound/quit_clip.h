// The clip played when the About box opens and when the quit button is used.
#pragma once

#include <cstdint>

inline constexpr uint16_t QuitClipSize = 671;
extern uint8_t QuitClip[QuitClipSize];

void PlayQuitClip();
