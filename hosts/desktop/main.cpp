// The desktop game: the program on the emulated PC, on the SDL host.
#define SDL_MAIN_HANDLED
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/machine.h"
#include "sdl_host.h"
#include "shell/startup.h"

namespace {

// Static: the host holds the sound card's buffer and the event queue.
hosts::desktop::SdlHost desktop_host;

constexpr char kUsage[] =
    "Usage: pulvaneta [--help | --version]\n"
    "A sliding-tile puzzle: press a tile next to the empty cell to slide it in.\n"
    "Escape or \"Koniec\" quits; Alt+Enter toggles fullscreen.\n"
    "The game reads its fonts and clips from the current folder; see pulvaneta(6).\n";
constexpr char kVersion[] = "pulvaneta " PULVANETA_VERSION "\n";

// The host's answer to --help or --version, the first of them given; null
// when the game should start. Every other argument is ignored, as the DOS
// program ignored its command line.
const char* HostAnswer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kUsage;
    if (std::strcmp(argv[i], "--version") == 0) return kVersion;
  }
  return nullptr;
}

// Whether libdbus finds a session bus without launching one: named by the
// environment, or the user's bus in the runtime folder, where it looks next.
bool SessionBusNamed() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == 0) return false;
  struct stat socket_info {};
  return stat((std::string(runtime) + "/bus").c_str(), &socket_info) == 0 &&
         S_ISSOCK(socket_info.st_mode);
}

// libdbus aborts the whole game when, connected to the bus, it finds no
// file descriptor left to read the machine id with (SDL's input-method
// lookup asks for it at video start). Far fewer free than this, and the game
// goes without the bus; players' limits leave hundreds.
constexpr int kDescriptorsForSessionBus = 64;

// Whether at least kDescriptorsForSessionBus descriptors below the limit
// are free.
bool DescriptorsForSessionBus() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  int free = 0;
  for (rlim_t fd = 0; fd < limit.rlim_cur && free < kDescriptorsForSessionBus; ++fd) {
    if (fcntl(static_cast<int>(fd), F_GETFD) == -1) ++free;
  }
  return free >= kDescriptorsForSessionBus;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* answer = HostAnswer(argc, argv)) {
    // A text that could not be written is a failure, not an answer.
    return std::fputs(answer, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The names by which a desktop finds the window's desktop entry, whatever
  // the executable is called: the X11 class (its StartupWMClass) and the
  // Wayland application id (its file name). The user's own settings win.
  setenv("SDL_VIDEO_X11_WMCLASS", PULVANETA_WINDOW_CLASS, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", PULVANETA_APP_ID, 0);
  // Without a session bus, libdbus (which SDL's video start asks for one)
  // would launch a bus for the X display, which outlives the game and
  // writes into the home folder. An address of no known kind fails at once:
  // the game goes without a bus, as it does where there is no dbus-x11.
  // So it does when the bus could cost it the game (see above).
  if (!SessionBusNamed() || !DescriptorsForSessionBus()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  desktop_host.Start();
  platform::SetHost(&desktop_host);
  return platform::RunProgram(PulvanetaMain);
}
