#include "wayland_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "sdl_library.h"

namespace hosts::desktop {

bool WaylandConnectionBroken(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !sdl::GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  // The client library as SDL loaded it: the game does not link it.
  using GetErrorFunction = int (*)(wl_display*);
  static const auto get_error = [] {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library == nullptr
               ? nullptr
               : reinterpret_cast<GetErrorFunction>(dlsym(library, "wl_display_get_error"));
  }();
  return get_error != nullptr && get_error(info.info.wl.display) != 0;
#else
  (void)window;
  return false;
#endif
}

}  // namespace hosts::desktop
