#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/open_files.h"
#include "platform/video.h"

namespace platform {
namespace {

// Locations of the run-time error report: where in the program's code the
// failing step stands.
constexpr uint16_t kCodeSegment = 0x0000;
constexpr uint16_t kOpenOffset = 0x0A21;
constexpr uint16_t kReadOffset = 0x0A5C;
constexpr uint16_t kCloseOffset = 0x0A7B;
constexpr uint16_t kConsoleOffset = 0x0B12;
// A console write that fails is a device write fault.
constexpr uint16_t kWriteFault = kDeviceErrorBase + 10;

// Whether the folder part of a file name exists (no folder part: it does).
bool FolderExists(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return true;
  char folder[sizeof UntypedFile{}.name];
  size_t length = static_cast<size_t>(slash - name);
  if (length == 0) return true;
  if (length >= sizeof folder) return false;
  std::memcpy(folder, name, length);
  folder[length] = 0;
  struct stat info;
  return stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
}

void ConsoleBytes(const char* bytes, size_t count) {
  if (BreakPending()) BreakStop();
  if (!TheHost().ConsoleOut(bytes, count)) {
    RuntimeErrorReport(kWriteFault, kCodeSegment, kConsoleOffset);
  }
}

}  // namespace

uint16_t ErrorNumberFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kFileAccessDenied;
    case EROFS:
      return kDeviceErrorBase + 0;  // write-protected
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDeviceErrorBase + 2;  // drive not ready
    case EIO:
      return kDeviceErrorBase + 11;  // read fault
    default:
      return kDeviceErrorBase + 12;  // general failure
  }
}

}  // namespace platform

using platform::TheHost;

void ConsoleWrite(const char* text) {
  platform::ConsoleBytes(text, std::strlen(text));
}

void ConsoleWriteLine(const char* text) {
  size_t length = std::strlen(text);
  // One write, so that the line and its end reach the terminal together.
  char line[256];
  if (length + 2 <= sizeof line) {
    std::memcpy(line, text, length);
    line[length] = '\r';
    line[length + 1] = '\n';
    platform::ConsoleBytes(line, length + 2);
  } else {
    platform::ConsoleBytes(text, length);
    platform::ConsoleBytes("\r\n", 2);
  }
}

bool KeyPressed() {
  using namespace platform;
  if (ScanCodeHeld() || BreakPending()) return true;
  Poll();
  return ScanCodeHeld() || BreakPending() || !KeyboardEmpty();
}

uint8_t ReadKey() {
  using namespace platform;
  // A break stops the program at the next ReadKey, even one that would give
  // the second half of an extended key.
  if (BreakPending()) BreakStop();
  if (ScanCodeHeld()) return TakeHeldScanCode();
  for (;;) {
    if (BreakPending()) BreakStop();
    if (!KeyboardEmpty()) break;
    // End of input with nobody left to type: the same end as Control-Break.
    if (TerminalInputEnded() && !GraphicsActive() && !KeysAfterTerminalEnd()) BreakStop();
    Poll();
  }
  PcKey key = KeyboardTake();
  if (key.char_code == 0) HoldScanCode(key.scan_code);
  return key.char_code;
}

void Delay(uint16_t ms) {
  // From the program's time: a Delay straight after one that ended late
  // makes up for it, as the PC's run of steps kept its pace.
  platform::WaitUntil(platform::ProgramNowUs() + static_cast<uint64_t>(ms) * 1000);
}

void Sound(uint16_t hz) {
  platform::Host& host = TheHost();
  host.OpenAudio();
  host.SpeakerTone(hz, platform::ProgramNowUs());
}

void NoSound() {
  TheHost().SpeakerTone(0, platform::ProgramNowUs());
}

void AssignFile(UntypedFile& f, const char* name) {
  f.handle = -1;
  f.record_size = 1;
  std::snprintf(f.name, sizeof f.name, "%s", name);
}

void OpenFile(UntypedFile& f, uint16_t record_size) {
  // Read access is all the program needs; asking for write access too would
  // refuse a game installed on read-only files.
  int handle = open(f.name, O_RDONLY | O_CLOEXEC);
  if (handle < 0) {
    uint16_t error = platform::ErrorNumberFromErrno(errno);
    // DOS tells a missing folder from a missing file.
    if (error == platform::kFileNotFound && !platform::FolderExists(f.name)) {
      error = platform::kPathNotFound;
    }
    RuntimeErrorReport(error, platform::kCodeSegment, platform::kOpenOffset);
  }
  struct stat info;
  if (fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(handle);
    RuntimeErrorReport(platform::kFileAccessDenied, platform::kCodeSegment, platform::kOpenOffset);
  }
  platform::RememberHandle(handle);
  f.handle = handle;
  f.record_size = record_size;
}

void ReadBlock(UntypedFile& f, void* buffer, uint16_t records) {
  size_t wanted = static_cast<size_t>(records) * f.record_size;
  size_t got = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (got < wanted) {
    ssize_t n = read(f.handle, bytes + got, wanted - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      RuntimeErrorReport(platform::ErrorNumberFromErrno(errno), platform::kCodeSegment,
                         platform::kReadOffset);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < wanted) {
    RuntimeErrorReport(platform::kDiskReadError, platform::kCodeSegment, platform::kReadOffset);
  }
}

void CloseFile(UntypedFile& f) {
  int handle = f.handle;
  f.handle = -1;
  platform::ForgetHandle(handle);
  if (handle >= 0 && close(handle) != 0 && errno != EINTR) {
    RuntimeErrorReport(platform::ErrorNumberFromErrno(errno), platform::kCodeSegment,
                       platform::kCloseOffset);
  }
}

void IntToText(int16_t v, char* out, size_t out_size) {
  // Widened first, so that the smallest value has a magnitude too.
  std::snprintf(out, out_size, "%d", static_cast<int>(v));
}

void ExitProgram(int16_t code) {
  throw platform::ProgramExit{code};
}

void RuntimeErrorReport(uint16_t error_number, uint16_t segment, uint16_t offset) {
  char report[48];
  int length = std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n",
                             static_cast<unsigned>(error_number), static_cast<unsigned>(segment),
                             static_cast<unsigned>(offset));
  // A console that cannot take the report still gets the exit code.
  TheHost().ConsoleOut(report, static_cast<size_t>(length));
  throw platform::ProgramExit{error_number};
}
