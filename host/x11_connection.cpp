#include "x11_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XInput2.h>
#endif

namespace host {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib as SDL loaded it: the game does not link it, so that starting costs
// nothing more where there is no X11.
using PendingFunction = int (*)(Display*);
using IOErrorHandler = int (*)(Display*);
using SetIOErrorHandlerFunction = IOErrorHandler (*)(IOErrorHandler);

using SelectEventsFunction = int (*)(Display*, Window, XIEventMask*, int);

// A function of a library that SDL has loaded, or nullptr.
template <class Function>
Function LoadedFunction(const char* library_name, const char* name) {
  void* library = dlopen(library_name, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  // The reference taken keeps the library loaded, as SDL does while its video runs.
  return reinterpret_cast<Function>(dlsym(library, name));
}

template <class Function>
Function XlibFunction(const char* name) {
  return LoadedFunction<Function>("libX11.so.6", name);
}

void (*connection_lost)() = nullptr;

int OnIOError(Display*) {
  connection_lost();
  return 0;  // not reached: Xlib would end the process here
}
#endif

}  // namespace

X11Link WindowX11Link(SDL_Window* window) {
  X11Link link;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    link.fd = ConnectionNumber(info.info.x11.display);
    link.display = info.info.x11.display;
  }
#else
  (void)window;
#endif
  return link;
}

bool X11EventsPending(const X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const PendingFunction pending = XlibFunction<PendingFunction>("XPending");
  // Without Xlib's own test, SDL's pump must look.
  if (link.display == nullptr || pending == nullptr) return true;
  return pending(static_cast<Display*>(link.display)) > 0;
#else
  (void)link;
  return true;
#endif
}

void X11StopRawPointerEvents(const X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto select_events =
      LoadedFunction<SelectEventsFunction>("libXi.so.6", "XISelectEvents");
  if (link.display == nullptr || select_events == nullptr) return;
  auto* display = static_cast<Display*>(link.display);
  // An empty mask for the same devices takes back SDL's selection.
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask events{XIAllMasterDevices, sizeof mask, mask};
  select_events(display, DefaultRootWindow(display), &events, 1);
#else
  (void)link;
#endif
}

void X11OnConnectionLost(void (*on_lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto set_handler = XlibFunction<SetIOErrorHandlerFunction>("XSetIOErrorHandler");
  if (set_handler == nullptr) return;
  connection_lost = on_lost;
  set_handler(OnIOError);
#else
  (void)on_lost;
#endif
}

}  // namespace host
