#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/graph.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/ports.h"
#include "platform/terminal_keys.h"

namespace platform {
namespace {

Host* the_host = nullptr;

// The BIOS keyboard buffer: sixteen slots, one always free, so fifteen keys
// of typeahead; a key typed into a full buffer is lost, as on the PC.
constexpr int kKeyboardSlots = 16;
PcKey keyboard_buffer[kKeyboardSlots];
int keyboard_head = 0;
int keyboard_tail = 0;
// The scan code that ReadKey gives at its next call after an extended key's 0.
bool scan_code_pending = false;
uint8_t pending_scan_code = 0;

// Files the program has open: a stop closes them, as DOS did at the end.
constexpr int kMaxOpenFiles = 8;
int open_handles[kMaxOpenFiles] = {-1, -1, -1, -1, -1, -1, -1, -1};

void RememberHandle(int handle) {
  for (int& slot : open_handles) {
    if (slot < 0) {
      slot = handle;
      return;
    }
  }
}

void ForgetHandle(int handle) {
  for (int& slot : open_handles) {
    if (slot == handle) slot = -1;
  }
}

// Polls since ReadKey last took a key from the buffer.
constexpr int kPollsPerPass = 4;
int polls_since_key_read = kPollsPerPass;

bool break_pending = false;
// Polls since the pending break came: a pass's worth go on without waiting,
// so that the main loop reaches the keyboard at once; a loop that reads no
// keys then waits as ever instead of spinning until it ends.
int polls_since_break = 0;
bool terminal_ended = false;
TerminalKeyDecoder terminal_decoder;

uint64_t last_present_us = 0;
// What changed since the last frame, waiting for the next one.
DirtyRegion held_dirty;
bool presented_once = false;
CursorState presented_cursor;

// Longest wait for input in one poll. Input wakes the wait at once; this only
// bounds how long a missed wake-up could last.
constexpr uint32_t kIdleWaitUs = 1000000;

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

bool KeyboardEmpty() {
  return keyboard_head == keyboard_tail;
}

void KeyboardPut(PcKey key) {
  int next = (keyboard_tail + 1) % kKeyboardSlots;
  if (next == keyboard_head) return;
  keyboard_buffer[keyboard_tail] = key;
  keyboard_tail = next;
}

PcKey KeyboardTake() {
  PcKey key = keyboard_buffer[keyboard_head];
  keyboard_head = (keyboard_head + 1) % kKeyboardSlots;
  return key;
}

// Locations of the run-time error report: where in the program's code the
// failing step stands.
constexpr uint16_t kCodeSegment = 0x0000;
constexpr uint16_t kOpenOffset = 0x0A21;
constexpr uint16_t kReadOffset = 0x0A5C;
constexpr uint16_t kCloseOffset = 0x0A7B;
constexpr uint16_t kConsoleOffset = 0x0B12;
// A console write that fails is a device write fault.
constexpr uint16_t kWriteFault = kDeviceErrorBase + 10;

[[noreturn]] void BreakStop() {
  break_pending = false;
  static const char kCaret[] = "^C\r\n";
  TheHost().ConsoleOut(kCaret, sizeof kCaret - 1);
  throw ProgramExit{255};
}

void ConsoleBytes(const char* bytes, size_t count) {
  if (break_pending) BreakStop();
  if (!TheHost().ConsoleOut(bytes, count)) {
    RuntimeErrorReport(kWriteFault, kCodeSegment, kConsoleOffset);
  }
}

void TakeHostEvent(const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::PointerMoved:
    case HostEventKind::ButtonPressed:
    case HostEventKind::ButtonReleased:
    case HostEventKind::FocusLost:
      MouseQueueEvent(event);
      break;
    case HostEventKind::Key:
      KeyboardPut(PcKey{event.char_code, event.scan_code});
      break;
    case HostEventKind::TerminalByte: {
      PcKey keys[2];
      int n = DecodeTerminalByte(terminal_decoder, event.byte, TheHost().NowUs(), keys);
      for (int i = 0; i < n; ++i) KeyboardPut(keys[i]);
      break;
    }
    case HostEventKind::TerminalEnd:
      terminal_ended = true;
      break;
    case HostEventKind::Break:
      break_pending = true;
      polls_since_break = 0;
      break;
    case HostEventKind::CloseRequested:
      // The window's close button ends the program at once, from any loop.
      break_pending = true;
      BreakStop();
  }
}

// Takes every event the host has queued without waiting; true if any came.
bool DrainHostEvents() {
  bool any = false;
  HostEvent event;
  while (TheHost().WaitEvent(event, 0)) {
    TakeHostEvent(event);
    any = true;
  }
  return any;
}

bool FrameChanged(const DirtyRegion& dirty, CursorState cursor) {
  if (!dirty.Empty()) return true;
  if (cursor.visible != presented_cursor.visible) return true;
  return cursor.visible && (cursor.x != presented_cursor.x || cursor.y != presented_cursor.y);
}

void PresentNow(CursorState cursor, uint64_t now_us) {
  if (!presented_once) {
    held_dirty = DirtyRegion{};
    held_dirty.Add(ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
  }
  TheHost().Present(Framebuffer(), held_dirty, cursor);
  held_dirty = DirtyRegion{};
  presented_cursor = cursor;
  presented_once = true;
  last_present_us = now_us;
}

// Time until a changed frame may be presented; 0 when it may be now.
uint32_t PresentIfDue() {
  if (!GraphicsActive()) return kIdleWaitUs;
  held_dirty.Add(TakeDirtyRegion());
  CursorState cursor = MouseCursor();
  if (presented_once && !FrameChanged(held_dirty, cursor)) return kIdleWaitUs;
  Host& host = TheHost();
  uint64_t now = host.NowUs();
  uint64_t interval = host.FrameIntervalUs();
  if (presented_once && now < last_present_us + interval) {
    return static_cast<uint32_t>(last_present_us + interval - now);
  }
  PresentNow(cursor, now);
  return kIdleWaitUs;
}

uint32_t WaitBound(uint32_t present_wait) {
  uint32_t wait = present_wait;
  if (DecoderWaiting(terminal_decoder)) {
    uint64_t now = TheHost().NowUs();
    uint64_t due = terminal_decoder.last_byte_us + kEscapeTimeoutUs;
    uint32_t left = due > now ? static_cast<uint32_t>(due - now) : 0;
    if (left < wait) wait = left;
  }
  return wait;
}

void CheckEscapeTimeout() {
  if (!DecoderWaiting(terminal_decoder)) return;
  PcKey keys[2];
  int n = DecodeTerminalTimeout(terminal_decoder, TheHost().NowUs(), keys);
  for (int i = 0; i < n; ++i) KeyboardPut(keys[i]);
}

}  // namespace

void SetHost(Host* host) {
  the_host = host;
}

Host& TheHost() {
  return *the_host;
}

void RequestBreak() {
  break_pending = true;
  polls_since_break = 0;
}

bool BreakPending() {
  return break_pending;
}

void Poll() {
  bool any = DrainHostEvents();
  uint32_t present_wait = PresentIfDue();
  // Right after a key was read more may follow in the buffer, one per pass of
  // the main loop: the polls of a few passes go on without waiting. A loop
  // that reads no keys still waits, whatever the buffer holds.
  bool keys_settled = polls_since_key_read >= kPollsPerPass;
  if (!keys_settled) ++polls_since_key_read;
  bool break_fresh = break_pending && polls_since_break < kPollsPerPass;
  if (break_fresh) ++polls_since_break;
  if (!any && MouseSettled() && keys_settled && !break_fresh) {
    uint32_t wait = WaitBound(present_wait);
    HostEvent event;
    if (TheHost().WaitEvent(event, wait)) {
      TakeHostEvent(event);
      DrainHostEvents();
    }
  }
  CheckEscapeTimeout();
  MouseTakeQueued();
  PresentIfDue();
}

void PresentLastFrame() {
  if (!GraphicsActive()) return;
  held_dirty.Add(TakeDirtyRegion());
  CursorState cursor = MouseCursor();
  if (presented_once && !FrameChanged(held_dirty, cursor)) return;
  PresentNow(cursor, TheHost().NowUs());
}

void WaitUntil(uint64_t deadline_us) {
  Host& host = TheHost();
  for (;;) {
    uint32_t present_wait = PresentIfDue();
    uint64_t now = host.NowUs();
    if (now >= deadline_us) return;
    uint64_t left = deadline_us - now;
    uint32_t wait = WaitBound(present_wait);
    if (left < wait) wait = static_cast<uint32_t>(left);
    HostEvent event;
    if (host.WaitEvent(event, wait)) TakeHostEvent(event);
    CheckEscapeTimeout();
  }
}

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

void CloseOpenHandles() {
  for (int& slot : open_handles) {
    if (slot >= 0) close(slot);
    slot = -1;
  }
}

void ResetDos() {
  CloseOpenHandles();
  keyboard_head = keyboard_tail = 0;
  scan_code_pending = false;
  pending_scan_code = 0;
  polls_since_key_read = kPollsPerPass;
  break_pending = false;
  polls_since_break = 0;
  terminal_ended = false;
  terminal_decoder = TerminalKeyDecoder{};
  last_present_us = 0;
  held_dirty = DirtyRegion{};
  presented_once = false;
  presented_cursor = CursorState{};
}

void ResetMachine() {
  ResetDos();
  ResetGraphics();
  ResetMouseDriver();
  ResetPorts();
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
  if (platform::scan_code_pending || platform::break_pending) return true;
  platform::Poll();
  return platform::scan_code_pending || platform::break_pending || !platform::KeyboardEmpty();
}

uint8_t ReadKey() {
  using namespace platform;
  // A break stops the program at the next ReadKey, even one that would give
  // the second half of an extended key.
  if (break_pending) BreakStop();
  if (scan_code_pending) {
    scan_code_pending = false;
    return pending_scan_code;
  }
  for (;;) {
    if (break_pending) BreakStop();
    if (!KeyboardEmpty()) break;
    // End of input with nobody left to type: the same end as Control-Break.
    if (terminal_ended && !DecoderWaiting(terminal_decoder) && !GraphicsActive()) {
      break_pending = true;
      BreakStop();
    }
    Poll();
  }
  PcKey key = KeyboardTake();
  polls_since_key_read = 0;
  if (key.char_code == 0) {
    scan_code_pending = true;
    pending_scan_code = key.scan_code;
  }
  return key.char_code;
}

void Delay(uint16_t ms) {
  platform::WaitUntil(TheHost().NowUs() + static_cast<uint64_t>(ms) * 1000);
}

void Sound(uint16_t hz) {
  platform::Host& host = TheHost();
  host.OpenAudio();
  host.SpeakerTone(hz, host.NowUs());
}

void NoSound() {
  platform::Host& host = TheHost();
  host.SpeakerTone(0, host.NowUs());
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

int platform::RunProgram(void (*program_main)()) {
  int code = 0;
  try {
    program_main();
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }
  // Whatever stopped the program, no file of its stays open.
  CloseOpenHandles();
  TheHost().Shutdown(code);
  return code;
}
