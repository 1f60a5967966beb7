#include "x11_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "sdl_library.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XInput2.h>

#include "x11_image.h"
#endif

namespace hosts::desktop {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib as SDL loaded it: the game does not link it, so that starting costs
// nothing more where there is no X11.
using IOErrorHandler = int (*)(Display*);
using SetIOErrorHandlerFunction = IOErrorHandler (*)(IOErrorHandler);

using QueuedFunction = int (*)(Display*, int);
using EventFunction = int (*)(Display*, XEvent*);
using EventDataFunction = Bool (*)(Display*, XGenericEventCookie*);
using FreeEventDataFunction = void (*)(Display*, XGenericEventCookie*);
using QueryExtensionFunction = Bool (*)(Display*, const char*, int*, int*, int*);
using SelectEventsFunction = int (*)(Display*, Window, XIEventMask*, int);
using GetWindowAttributesFunction = Status (*)(Display*, Window, XWindowAttributes*);
using CreateGcFunction = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
using FreeGcFunction = int (*)(Display*, GC);
using InitImageFunction = Status (*)(XImage*);
using PutImageFunction = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                                 unsigned int);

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

// Ours, and nothing in it is: the surface's pixels are SDL's.
void DestroyImage(XImage* image) {
  delete image;
}

int OnIOError(Display*) {
  connection_lost();
  return 0;  // not reached: Xlib would end the process here
}

// Whether the link is wanted: not with PULVANETA_X11_SHORTCUT=0.
bool X11ShortcutWanted() {
  const char* wanted = std::getenv("PULVANETA_X11_SHORTCUT");
  return wanted == nullptr || std::strcmp(wanted, "0") != 0;
}
#endif

}  // namespace

X11Link WindowX11Link(SDL_Window* window) {
  X11Link link;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!X11ShortcutWanted()) return link;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl::GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    link.fd = ConnectionNumber(info.info.x11.display);
    link.display = info.info.x11.display;
    link.window = info.info.x11.window;
    static const auto query = XlibFunction<QueryExtensionFunction>("XQueryExtension");
    int opcode = 0, first_event = 0, first_error = 0;
    if (query != nullptr &&
        query(info.info.x11.display, "XInputExtension", &opcode, &first_event, &first_error)) {
      link.input_opcode = opcode;
    }
    static const auto attributes =
        XlibFunction<GetWindowAttributesFunction>("XGetWindowAttributes");
    static const auto create_gc = XlibFunction<CreateGcFunction>("XCreateGC");
    XWindowAttributes window_attributes{};
    if (attributes != nullptr && create_gc != nullptr &&
        attributes(info.info.x11.display, info.info.x11.window, &window_attributes)) {
      link.visual = window_attributes.visual;
      link.depth = window_attributes.depth;
      link.gc = create_gc(info.info.x11.display, info.info.x11.window, 0, nullptr);
    }
  }
#else
  (void)window;
#endif
  return link;
}

void X11ReleaseLink(X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (link.image != nullptr) DestroyImage(static_cast<XImage*>(link.image));
  static const auto free_gc = XlibFunction<FreeGcFunction>("XFreeGC");
  if (link.gc != nullptr && free_gc != nullptr) {
    free_gc(static_cast<Display*>(link.display), static_cast<GC>(link.gc));
  }
#endif
  link = X11Link{};
}

bool X11PutRects(X11Link& link, const X11Pixels& pixels, const X11Rect* rects, int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto init_image = XlibFunction<InitImageFunction>("XInitImage");
  static const auto put_image = XlibFunction<PutImageFunction>("XPutImage");
  static const auto queued = XlibFunction<QueuedFunction>("XEventsQueued");
  if (link.gc == nullptr || init_image == nullptr || put_image == nullptr || queued == nullptr) {
    return false;
  }
  auto* display = static_cast<Display*>(link.display);
  auto* image = static_cast<XImage*>(link.image);
  if (image != nullptr &&
      (image->data != pixels.pixels || image->width != pixels.width ||
       image->height != pixels.height || image->bytes_per_line != pixels.pitch)) {
    DestroyImage(image);
    image = nullptr;
  }
  if (image == nullptr) {
    const auto* visual = static_cast<const Visual*>(link.visual);
    X11SurfaceLayout surface{static_cast<char*>(pixels.pixels),
                             pixels.width,
                             pixels.height,
                             pixels.pitch,
                             pixels.bytes_per_pixel * 8,
                             link.depth,
                             visual->red_mask,
                             visual->green_mask,
                             visual->blue_mask};
    X11ServerImageFormat server{ImageByteOrder(display), BitmapUnit(display),
                                BitmapBitOrder(display)};
    image = new XImage(SurfaceImage(surface, server));
    if (init_image(image) == 0) {
      DestroyImage(image);
      image = nullptr;
    }
    link.image = image;
    if (image == nullptr) return false;
  }
  for (int i = 0; i < count; ++i) {
    const X11Rect& rect = rects[i];
    put_image(display, link.window, static_cast<GC>(link.gc), image, rect.x, rect.y, rect.x, rect.y,
              static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  }
  queued(display, QueuedAfterFlush);
  return true;
#else
  (void)link;
  (void)pixels;
  (void)rects;
  (void)count;
  return false;
#endif
}

bool X11EventsQueued(const X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto queued = XlibFunction<QueuedFunction>("XEventsQueued");
  if (link.display == nullptr || queued == nullptr) return false;
  return queued(static_cast<Display*>(link.display), QueuedAlready) > 0;
#else
  (void)link;
  return false;
#endif
}

X11Motions X11TakeMotions(const X11Link& link, X11Source source) {
  X11Motions motions;
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto queued = XlibFunction<QueuedFunction>("XEventsQueued");
  static const auto peek = XlibFunction<EventFunction>("XPeekEvent");
  static const auto next = XlibFunction<EventFunction>("XNextEvent");
  static const auto event_data = XlibFunction<EventDataFunction>("XGetEventData");
  static const auto free_event_data = XlibFunction<FreeEventDataFunction>("XFreeEventData");
  auto* display = static_cast<Display*>(link.display);
  if (display == nullptr || queued == nullptr || peek == nullptr || next == nullptr ||
      event_data == nullptr || free_event_data == nullptr) {
    motions.others_waiting = true;
    return motions;
  }
  // The core motion, or the XInput one where SDL's selection of it stands.
  int waiting = queued(display, source == X11Source::Socket ? QueuedAfterFlush : QueuedAlready);
  while (waiting > 0 && motions.count < X11Motions::kMax) {
    XEvent event;
    peek(display, &event);
    if (event.type == MotionNotify) {
      next(display, &event);
      --waiting;
      if (event.xmotion.window == link.window) {
        motions.x[motions.count] = event.xmotion.x;
        motions.y[motions.count] = event.xmotion.y;
        ++motions.count;
      }
      continue;
    }
    if (event.type != GenericEvent || event.xcookie.extension != link.input_opcode ||
        event.xcookie.evtype != XI_Motion) {
      break;
    }
    next(display, &event);
    --waiting;
    if (!event_data(display, &event.xcookie)) continue;
    const auto* motion = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    // As in SDL: a motion a touch stands for is left to the touch's events.
    if (motion->event == link.window && (motion->flags & XIPointerEmulated) == 0) {
      motions.x[motions.count] = static_cast<int>(motion->event_x);
      motions.y[motions.count] = static_cast<int>(motion->event_y);
      ++motions.count;
    }
    free_event_data(display, &event.xcookie);
  }
  motions.others_waiting = waiting > 0;
#else
  (void)link;
  (void)source;
  motions.others_waiting = true;
#endif
  return motions;
}

void X11UseCorePointerEvents(const X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto select_events =
      LoadedFunction<SelectEventsFunction>("libXi.so.6", "XISelectEvents");
  if (link.display == nullptr || select_events == nullptr) return;
  auto* display = static_cast<Display*>(link.display);
  // An empty mask for the same devices takes back SDL's selection.
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask events{XIAllMasterDevices, sizeof mask, mask};
  select_events(display, DefaultRootWindow(display), &events, 1);
  select_events(display, link.window, &events, 1);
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

}  // namespace hosts::desktop
