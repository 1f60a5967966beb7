// The socket of a window's display connection, apart from the rest of the
// host because the X11 headers' macros clash with ordinary names.
#pragma once

#include <SDL.h>

namespace host {

// The X11 connection's socket, so that a wait can sleep on it; -1 under any
// other video driver, where SDL's own wait is used.
int DisplayConnection(SDL_Window* window);

}  // namespace host
