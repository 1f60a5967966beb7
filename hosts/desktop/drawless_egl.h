// The game's own EGL for its Wayland window. SDL before 2.30.8 makes every
// Wayland window a GL one: it opens libGL and libEGL, which bring Mesa's
// driver and LLVM (some 50 MB), and makes an EGL surface on the window,
// although the game draws the window itself into shared memory
// (WaylandFrame). Where that is so, the game opens first two libraries of
// its own under those libraries' names (drawless_egl/): the dynamic linker
// hands SDL those, which answer its few EGL calls and load nothing.
#pragma once

namespace hosts::desktop {

// Before the window is made, once SDL's Wayland video has started. Opens
// the game's libraries where SDL would load a GL driver for nothing: SDL
// older than 2.30.8, the game's own buffers chosen, and neither of SDL's
// GL library variables set. Opened once, they stay until given up. True
// while they are in use.
bool UseDrawlessEgl();

// Where the game's own buffers cannot be had after all (a compositor
// without shared memory), SDL draws the window with a real GL: closes the
// game's libraries for good. Only once the window SDL made with them is
// destroyed: that closes SDL's handles to them, so they leave the process
// and the next window gets the system's.
void GiveUpDrawlessEgl();

}  // namespace hosts::desktop
