#include "sdl_host.h"

#include <unistd.h>

#include <cstdio>

#include "terminal.h"

namespace hosts::desktop {

void SdlHost::Start() {
  clock_.Start();
  TerminalStart();
  TerminalSetRaw(true);
  start_.Begin();
}

bool SdlHost::OpenWindow() {
  if (window_.IsOpen()) return true;
  if (!window_.Open(start_.TakeReadyVideo())) return false;
  TerminalSetRaw(false);
  events_.WindowOpened();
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
  TerminalSetRaw(true);
}

bool SdlHost::ConsoleOut(const char* bytes, size_t count) {
  return WriteStdout(bytes, count);
}

void SdlHost::Shutdown(int exit_code) {
  bool audio_ended = start_.Audio().Close();
  window_.Close();
  start_.End(audio_ended);
  TerminalRestore();
  if (const char* error = start_.SdlError()) {
    // Said at the end, on the terminal as it was: the game ran without sound
    // output and could not show its window.
    std::fprintf(stderr, "pulvaneta: SDL could not be loaded: %s\n", error);
  }
  if (!audio_ended) {
    // The opener sits in a stalled sound server, in objects that would be
    // destroyed on the way out: the process ends here, its lines written.
    std::fflush(nullptr);
    _exit(exit_code);
  }
}

}  // namespace hosts::desktop
