// The window's icon: the game's icon, drawn at build time from its SVG.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace hosts::desktop {

// Square, kWindowIconSize pixels a side, as 0xAARRGGBB words row by row.
extern const int kWindowIconSize;
extern const uint32_t kWindowIconPixels[];

// Gives the window the icon; a window without one only looks plainer.
void SetWindowIcon(SDL_Window* window);

}  // namespace hosts::desktop
