// The window's display connection, apart from the rest of the host because
// the X11 headers' macros clash with ordinary names.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "window_frame_fit.h"

namespace hosts::desktop {

// The X11 connection of a window: its socket, so that a wait can sleep on it,
// and Xlib's display. Empty under any other video driver, where SDL's own
// wait is used.
struct X11Link {
  int fd = -1;
  void* display = nullptr;
  unsigned long window = 0;
  int input_opcode = -1;  // the XInput extension's, -1 without it
  // For the window's own small updates (X11PutRects): its visual and depth,
  // and a graphics context; none when Xlib could not give them.
  void* visual = nullptr;
  int depth = 0;
  void* gc = nullptr;
  void* image = nullptr;  // over the surface's pixels, made again when they move
};

// A part of the window to send, in window pixels.
struct X11Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The pixels of the window's surface, laid out as the window's visual wants.
struct X11Pixels {
  void* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  int bytes_per_pixel = 4;
};

// What X11TakeMotions found: the pointer motions over the window at the front
// of Xlib's queue, in order, and whether other events wait behind them.
struct X11Motions {
  static constexpr int kMax = 32;
  int count = 0;
  int x[kMax];
  int y[kMax];
  bool others_waiting = false;
};

// Where the X server's events waiting in Xlib's queue last put the pointer
// (X11PointerToldInQueue): over the window at a place, off it, or nothing
// said.
struct X11PointerTold {
  enum class Kind : uint8_t { None, Over, Off };
  Kind kind = Kind::None;
  int x = 0, y = 0;  // in the window's coordinates, when over it
};

// The window's link, through which the host takes the window past SDL (the
// X11 shortcut: the wait on the socket, the pointer motions, the small
// updates). Empty under other drivers, and when the environment says
// PULVANETA_X11_SHORTCUT=0: the window then goes through SDL alone, as
// under Wayland or KMS.
X11Link WindowX11Link(SDL_Window* window);
// Frees what WindowX11Link made for the window's own updates; call before
// SDL ends its video.
void X11ReleaseLink(X11Link& link);

// Sends rects of the pixels to the window, as a copy in the request, and
// sends the request on its way. SDL's own update waits until the X server has
// read its shared image, a round trip each time; a copy needs no wait, which
// is cheaper for a few small rects. The socket may be read as well (Xlib
// reads when it writes): what came waits in Xlib's queue (X11EventsQueued).
// False when the link cannot draw; then nothing was sent.
bool X11PutRects(X11Link& link, const X11Pixels& pixels, const X11Rect* rects, int count);

// Whether Xlib's queue holds events already: anything that waited for a
// reply (SDL's calls, a present) may have read them from the socket, which
// then no longer shows them. No system call.
bool X11EventsQueued(const X11Link& link);

// Where X11TakeMotions looks: only at what Xlib has read already, or, when
// that is nothing, at the socket too (one read).
enum class X11Source : uint8_t { Queue, Socket };

// Takes the pointer motions at the front of Xlib's queue, as SDL's pump
// would have made them into motion events: a pump reads the connection again
// and again, and a motion needs none of what else it does. Stops at the
// first event of another kind, which is left for SDL.
X11Motions X11TakeMotions(const X11Link& link, X11Source source);

// Looks through Xlib's queue (after reading what the socket holds), taking
// nothing from it, for the last crossing or core motion of the pointer at
// the window: SDL 3 drops the motion of the pointer's entering (its own
// place is then still where the pointer left), and the X server's crossing
// event is where the game learns that place. XInput motions are not read
// here: SDL, which takes them, keeps its place by them.
X11PointerTold X11PointerToldInQueue(const X11Link& link);

// SDL asks for the raw events of every pointer motion and button anywhere on
// the screen, for relative mouse mode and a cache of the global pointer
// position, neither of which the game uses once its window is open: each
// would wake the game and cost a pump. It also asks for the window's XInput
// motions and touches, which Xlib reads through an allocated copy of each.
// This asks for none of them: the X server sends the core pointer events in
// their place, and makes touches into those, as for any core client.
void X11UseCorePointerEvents(const X11Link& link);

// Calls on_lost, which must not return, when Xlib finds the connection broken
// (the X server ended or went away), instead of Xlib's own exit. Call once
// SDL's X11 video runs; does nothing under other drivers. The errors that a
// server going away sends first (a window already gone) are not reported:
// Xlib's own report would end the game with its text before the loss is
// seen; nor is an event sent to a window gone (X11ErrorHarmless). Any other
// X error is Xlib's to report, as without this.
void X11OnConnectionLost(void (*on_lost)());

// The X error handler of X11OnConnectionLost, set before SDL's video starts
// where X11 may be used (DISPLAY set): SDL keeps the handler it finds as the
// one its own hands errors on to, and puts it back before it closes its
// connections. An error reported then (SDL's wake-up sent to its window as
// the window went, on its second connection) reaches ours, not Xlib's report.
void X11HandleErrorsBeforeVideo();

// The window manager's part, as the window manager hints (EWMH) have it,
// under SDL's X11 video; each does nothing (false) under other drivers.

// Full screen asked of the window manager, which keeps the pointer where it
// is: SDL's own way warps it back to where SDL last saw it, and SDL sees no
// pointer motions here (X11TakeMotions takes them). A maximized window is
// taken out of that state first and put back after (maximized keeps it
// between the two).
bool X11SetFullscreen(SDL_Window* window, bool fullscreen, bool& maximized);

// Where the pointer is in the window's coordinates, as the X server has it
// now (not as the last event said): false under other drivers, or when the
// pointer is on another screen.
bool X11PointerInWindow(SDL_Window* window, int& x, int& y);

// The frame the window manager puts around the window: asked for before the
// window is shown, read when it is about to be (none while not known).
void X11AskFrameExtents(SDL_Window* window);
std::optional<FrameExtents> X11ReadFrameExtents(SDL_Window* window);
// Whether the window manager says it answers that asking
// (_NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED): it then tells the frame
// before the window is shown.
bool X11FrameExtentsAnswered(SDL_Window* window);

}  // namespace hosts::desktop
