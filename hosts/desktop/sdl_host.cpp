#include "sdl_host.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "terminal.h"

namespace hosts::desktop {

void SdlHost::Start() {
  clock_.Start();
  TerminalStart();
  TerminalSetRaw(true);
  start_.Begin();
}

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0;
}

}  // namespace

bool SdlHost::ShowWindow(const char* for_what) {
  if (!window_.Open(start_.TakeReadyVideo())) {
    if (no_window_for_ == nullptr) no_window_for_ = for_what;
    return false;
  }
  events_.WindowOpened();
  return true;
}

bool SdlHost::OpenWindow() {
  // The window that asked the start-up question goes on with the game.
  if (console_.Shown()) console_.Hide();
  if (window_.IsOpen()) return true;
  if (!ShowWindow("the game")) return false;
  TerminalSetRaw(false);
  return true;
}

bool SdlHost::KeysInstead() {
  // A terminal, and input that held bytes, had their say; only input that
  // could never answer is asked in the window instead, as DOS asked on the
  // screen.
  if (window_.IsOpen() || !events_.InputGaveNothing()) return false;
  if (!ShowWindow("the start-up question")) return false;
  console_.Show();
  return true;
}

void SdlHost::CloseWindow() {
  if (!window_.IsOpen()) return;
  events_.WindowClosing();
  window_.Close();
  events_.WindowClosed();
  // Back to a cleared text screen, as the mode switch left it; a pipe or a
  // file gets only the program's own bytes.
  if (StdoutIsTerminal()) {
    static const char kClear[] = "\x1b[H\x1b[2J";
    WriteStdout(kClear, sizeof kClear - 1);
  }
  console_.Clear();
  TerminalSetRaw(true);
}

bool SdlHost::ConsoleOut(const char* bytes, size_t count) {
  console_.Write(bytes, count);
  return WriteStdout(bytes, count);
}

void SdlHost::Shutdown(int exit_code) {
  // A quit made while the starter still runs (Ctrl-C in a stalled start)
  // waits for it only briefly.
  start_.Ending();
  bool audio_ended = start_.Audio().Close();
  window_.Close();
  start_.End(audio_ended);
  TerminalRestore();
  if (const char* error = start_.SdlError()) {
    // Said at the end, on the terminal as it was: the game ran without sound
    // output and could not show its window.
    std::fprintf(stderr, "pulvaneta: SDL could not be loaded: %s\n", error);
  } else if (no_window_for_ != nullptr) {
    // Beside the program's own report (the graphics error, or the end at
    // the prompt): why there was no window.
    if (start_.StarterStalled()) {
      std::fprintf(stderr,
                   "pulvaneta: no window for %s: SDL's start did not end within %d s (the "
                   "display or the session bus does not answer)\n",
                   no_window_for_, static_cast<int>(SdlStart::kStarterWait.count()));
    } else if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
      std::fprintf(stderr,
                   "pulvaneta: no window for %s: no display: neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set\n",
                   no_window_for_);
    } else {
      const char* x11 = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      std::fprintf(stderr,
                   "pulvaneta: no window for %s: the display could not be reached "
                   "(DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                   no_window_for_, x11 ? x11 : "", wayland ? wayland : "");
    }
  }
  if (!audio_ended) {
    // The opener sits in a stalled sound server, or the starter in a
    // stalled display or bus, in objects that would be destroyed on the way
    // out: the process ends here, its lines written.
    std::fflush(nullptr);
    _exit(exit_code);
  }
}

}  // namespace hosts::desktop
