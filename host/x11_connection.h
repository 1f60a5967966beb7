// The window's display connection, apart from the rest of the host because
// the X11 headers' macros clash with ordinary names.
#pragma once

#include <SDL.h>

namespace host {

// The X11 connection of a window: its socket, so that a wait can sleep on it,
// and Xlib's display. Empty under any other video driver, where SDL's own
// wait is used.
struct X11Link {
  int fd = -1;
  void* display = nullptr;
};

X11Link WindowX11Link(SDL_Window* window);

// Whether events wait for SDL on the connection: held by Xlib already, or
// come on its socket. Costs a read, where SDL's pump costs several.
bool X11EventsPending(const X11Link& link);

// SDL asks for the raw events of every pointer motion and button anywhere on
// the screen, for relative mouse mode and a cache of the global pointer
// position, neither of which the game uses once its window is open: each
// would wake the game and cost a pump. This asks for them no more.
void X11StopRawPointerEvents(const X11Link& link);

// Calls on_lost, which must not return, when Xlib finds the connection broken
// (the X server ended or went away), instead of Xlib's own exit. Call once
// SDL's X11 video runs; does nothing under other drivers.
void X11OnConnectionLost(void (*on_lost)());

}  // namespace host
