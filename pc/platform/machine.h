// The machine the program runs on: it takes the host's events to the
// keyboard, the mouse driver and the break key, paces the frames the host
// shows, and runs the program from power-on to its exit code. The PC's devices and DOS services
// build on it; the program itself calls the services of dos.h, graph.h and the ports.
#pragma once

#include <cstdint>

namespace platform {

// Thrown by ExitProgram and the other stops, and caught by RunProgram, so
// that hosts and tests get the exit code without the process ending under them.
struct ProgramExit {
  int code;
};

// Looks at the host's input: presents a changed frame, takes queued events and,
// once nothing new has come for a few polls, waits briefly for one. Called by
// every polling service (KeyPressed, the mouse driver's position and button calls).
void Poll();

// Waits until the host clock reaches deadline_us, keeping the window alive.
void WaitUntil(uint64_t deadline_us);

// The time as the program's own steps see it: the host clock, but straight
// after a wait that a busy machine ended late, the wait's deadline and what
// has run since. A tone switched on, delayed and switched off so keeps its
// length, however late the host ended the delay.
uint64_t ProgramNowUs();

// Shows what was drawn since the last frame at once, however soon after it:
// on the PC every pixel was on the screen as it was drawn, so the screen
// that graphics close on is the one last drawn.
void PresentLastFrame();

// Standard input reached its end in text mode, with no key left half-typed.
bool TerminalInputEnded();
// At that end, whether the host gives keys another way from now on; then the
// end is forgotten.
bool KeysAfterTerminalEnd();

// Control-Break: remembered until the next ReadKey or console write, which
// calls BreakStop: "^C" on the console and the end with code 255.
bool BreakPending();
[[noreturn]] void BreakStop();

// Runs the program's main procedure on the current host and gives its exit
// code: 0 when it returns, else the code that ExitProgram or a stop gave.
// The host's Shutdown has been called when this returns.
int RunProgram(void (*program_main)());

// Every piece of the PC back to power-on.
void ResetMachine();

}  // namespace platform
