#include "window_icon.h"

#include "sdl_library.h"

namespace hosts::desktop {

void SetWindowIcon(SDL_Window* window) {
  // SDL copies the pixels; the surface only lends them.
  SDL_Surface* icon = sdl::CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(kWindowIconPixels), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  sdl::SetWindowIcon(window, icon);
  sdl::FreeSurface(icon);
}

}  // namespace hosts::desktop
