// The desktop game: the program on the emulated PC, on the SDL host.
#define SDL_MAIN_HANDLED
#include "platform/host.h"
#include "platform/machine.h"
#include "sdl_host.h"
#include "shell/startup.h"

namespace {
// Static: the host holds the sound card's buffer and the event queue.
host::SdlHost desktop_host;
}  // namespace

int main() {
  SDL_SetMainReady();
  desktop_host.Start();
  platform::SetHost(&desktop_host);
  return platform::RunProgram(PulvanetaMain);
}
