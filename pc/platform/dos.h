// The DOS and BIOS services of the PC: text console, keyboard, timer, PC
// speaker, files, the run-time error report and the end of the program.
#pragma once

#include <cstddef>
#include <cstdint>

void ConsoleWrite(const char* text);
void ConsoleWriteLine(const char* text);

bool KeyPressed();
uint8_t ReadKey();

void Delay(uint16_t ms);
void Sound(uint16_t hz);
void NoSound();

// An untyped file: records of record_size bytes.
struct UntypedFile {
  int handle = -1;
  uint16_t record_size = 1;
  char name[80] = {};
};

// Binds f to a name in the current directory.
void AssignFile(UntypedFile& f, const char* name);
// Each of these is followed by the I/O-error test: a failed step ends the
// program with the run-time error report.
void OpenFile(UntypedFile& f, uint16_t record_size);
void ReadBlock(UntypedFile& f, void* buffer, uint16_t records);
void CloseFile(UntypedFile& f);

// Decimal text of v into out (at least 7 bytes), "-" first when negative.
void IntToText(int16_t v, char* out, size_t out_size);

// Ends the program. Never returns.
[[noreturn]] void ExitProgram(int16_t code);
// "Runtime error NNN at SSSS:OOOO." and CR LF, then the end with code NNN.
[[noreturn]] void RuntimeErrorReport(uint16_t error_number, uint16_t segment, uint16_t offset);

namespace platform {

// Thrown by ExitProgram and caught by the program's entry, so that hosts and
// tests get the exit code without the process ending under them.
struct ProgramExit {
  int code;
};

// Error numbers of the run-time error report.
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kFileAccessDenied = 5;
inline constexpr uint16_t kDiskReadError = 100;
inline constexpr uint16_t kDeviceErrorBase = 150;
// The host's errno as an error number of the report.
uint16_t ErrorNumberFromErrno(int error);

// Control-Break: remembered until the next ReadKey or console write ends the program.
void RequestBreak();
bool BreakPending();

// Looks at the host's input: presents a changed frame, takes queued events and,
// once nothing new has come for a few polls, waits briefly for one. Called by
// every polling service (KeyPressed, the mouse driver's position and button calls).
void Poll();

// Shows what was drawn since the last frame at once, however soon after it:
// on the PC every pixel was on the screen as it was drawn, so the screen
// that graphics close on is the one last drawn.
void PresentLastFrame();

// Waits until the host clock reaches deadline_us, keeping the window alive.
void WaitUntil(uint64_t deadline_us);

// Closes every file the program left open.
void CloseOpenHandles();

// Back to the state at power-on: empty keyboard buffer, no break, no open file.
void ResetDos();

// Every piece of the PC back to power-on.
void ResetMachine();

}  // namespace platform

namespace platform {
// Runs the program's main procedure on the current host and gives its exit
// code: 0 when it returns, else the code that ExitProgram or a stop gave.
// The host's Shutdown has been called when this returns.
int RunProgram(void (*program_main)());
}  // namespace platform
