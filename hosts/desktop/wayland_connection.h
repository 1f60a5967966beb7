// The window's Wayland connection, as far as the host looks past SDL at it.
#pragma once

#include <SDL.h>

namespace hosts::desktop {

// Whether the window is SDL's on Wayland and its connection to the
// compositor has broken (the compositor ended): SDL tells that only as a
// quit event, as if the window had been closed.
bool WaylandConnectionBroken(SDL_Window* window);

}  // namespace hosts::desktop
