// The text side of the desktop host: standard input and output, the
// terminal's modes, and the signals that reach the program from it.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace hosts::desktop {

// Remembers the terminal's settings and installs the handlers: Ctrl-C becomes
// an interrupt to take, other ending signals put the terminal back first, and
// a broken pipe becomes a failed write. Call once, first.
void TerminalStart();

// Raw keys without echo while the program reads the keyboard from the
// terminal; the signal keys keep working. Does nothing when standard input is
// not a terminal.
void TerminalSetRaw(bool raw);
// The settings found at start, on every way out.
void TerminalRestore();

// True once for every Ctrl-C (SIGINT) since the previous call.
bool TakeInterrupt();
// Whether an interrupt waits, without taking it.
bool InterruptPending();

// While one lives, the terminal's signals are blocked in this thread, so that
// threads created meanwhile (SDL's) inherit the block and leave the signals
// to the main thread; then the thread's own mask is back.
class SignalsBlockedForNewThreads {
 public:
  SignalsBlockedForNewThreads();
  ~SignalsBlockedForNewThreads();
  SignalsBlockedForNewThreads(const SignalsBlockedForNewThreads&) = delete;
  SignalsBlockedForNewThreads& operator=(const SignalsBlockedForNewThreads&) = delete;

 private:
  sigset_t saved_;
};

enum class TerminalWaitResult : uint8_t { Timeout, Bytes, End, Interrupt };

// Waits up to timeout_us for input on standard input (when read_input) or an
// interrupt. Bytes: got bytes were read into buffer. End: end of input or a
// read error.
TerminalWaitResult TerminalWait(uint64_t timeout_us, bool read_input, uint8_t* buffer,
                                size_t capacity, size_t& got);

// Sleeps up to timeout_us, waking early on an interrupt.
void InterruptibleSleep(uint64_t timeout_us);
// Waits until fd is readable, a signal came, or timeout_us passed; true when
// fd has something to read (or a hang-up or error to find).
bool WaitReadable(int fd, uint64_t timeout_us);

bool StdoutIsTerminal();
// Whether standard input was a terminal at the start.
bool StdinIsTerminal();

// Writes all bytes to standard output; false when it fails (a closed pipe...).
bool WriteStdout(const char* bytes, size_t count);

}  // namespace hosts::desktop
