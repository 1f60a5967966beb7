#include "x11_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sdl_library.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XInput2.h>

#include "x11_errors.h"
#include "x11_image.h"
#endif

namespace hosts::desktop {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib as SDL loaded it: the game does not link it, so that starting costs
// nothing more where there is no X11.
using IOErrorHandler = int (*)(Display*);
using SetIOErrorHandlerFunction = IOErrorHandler (*)(IOErrorHandler);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandlerFunction = ErrorHandler (*)(ErrorHandler);
using InternAtomFunction = Atom (*)(Display*, const char*, Bool);
using SendEventFunction = Status (*)(Display*, Window, Bool, long, XEvent*);
using FlushFunction = int (*)(Display*);
using FreeFunction = int (*)(void*);
using QueryPointerFunction = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*,
                                      unsigned int*);
using GetWindowPropertyFunction = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*,
                                          int*, unsigned long*, unsigned long*, unsigned char**);

using QueuedFunction = int (*)(Display*, int);
using EventFunction = int (*)(Display*, XEvent*);
using EventPredicate = Bool (*)(Display*, XEvent*, XPointer);
using CheckIfEventFunction = Bool (*)(Display*, XEvent*, EventPredicate, XPointer);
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
  // RTLD_NOLOAD makes dlopen hand out a handle only for a library that is already in the process,
  // so under another video driver this gives nullptr instead of pulling X11 in.
  void* library = dlopen(library_name, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  // The reference taken keeps the library loaded, as SDL does while its video runs.
  return reinterpret_cast<Function>(dlsym(library, name));
}

// Callers store the result in a static, which is set once: a nullptr from a lookup made before SDL
// loaded Xlib stays nullptr for the rest of the run.
template <class Function>
Function XlibFunction(const char* name) {
  return LoadedFunction<Function>("libX11.so.6", name);
}

// Called by OnIOError without a null check, so X11OnConnectionLost sets it before it installs that
// handler.
void (*connection_lost)() = nullptr;

// We allocated the XImage, but its pixels belong to SDL's surface: free the
// struct alone (XDestroyImage would free the pixels too).
void DestroyImage(XImage* image) {
  delete image;
}

int OnIOError(Display*) {
  connection_lost();
  return 0;  // not reached: Xlib would end the process here
}

// What Xlib did with X errors before ours: its own report, which ends the
// process.
ErrorHandler xlib_error_handler = nullptr;
bool error_handler_set = false;

// How long an X error waits for the server to close the connection: a server
// going away reports requests on what it has destroyed, then closes.
constexpr int kServerClosingWaitMs = 2'000;

// Whether the X server closes the connection within kServerClosingWaitMs.
// Only the hang-up is waited for: events still to be read behind the error
// do not end the wait.
bool ServerClosing(Display* display) {
  pollfd socket{ConnectionNumber(display), POLLRDHUP, 0};
  int ready = 0;
  do {
    ready = poll(&socket, 1, kServerClosingWaitMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// An X error: a harmless one is let pass, one of a server going away is left
// for the loss that follows (OnIOError); any other is a fault, reported by
// Xlib as it would without us.
int OnError(Display* display, XErrorEvent* error) {
  if (X11ErrorHarmless(*error)) return 0;
  if (ServerClosing(display) || xlib_error_handler == nullptr) return 0;
  return xlib_error_handler(display, error);
}

// The display and window of an SDL window under X11.
bool WindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the struct, so it must be set before
  // the call.
  SDL_VERSION(&info.version);
  // The subsystem is tested before the x11 member is read: info.info is a union, and under another
  // driver it holds something else. On false, display and xwindow are left as they were.
  if (window == nullptr || !sdl::GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

// A message to the window manager about the window, as the window manager hints
// (EWMH) have it: to the root window, for those who redirect its children.
bool SendToWindowManager(Display* display, Window window, const char* type, long l0, long l1,
                         long l2 = 0) {
  static const auto intern = XlibFunction<InternAtomFunction>("XInternAtom");
  static const auto send = XlibFunction<SendEventFunction>("XSendEvent");
  static const auto flush = XlibFunction<FlushFunction>("XFlush");
  if (intern == nullptr || send == nullptr || flush == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = intern(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = 1;  // from a normal application
  send(display, DefaultRootWindow(display), False,
       SubstructureNotifyMask | SubstructureRedirectMask, &event);
  flush(display);
  return true;
}

// The CARDINAL or ATOM items of a property of the window, up to count.
int ReadProperty(Display* display, Window window, const char* name, long* items, int count) {
  static const auto intern = XlibFunction<InternAtomFunction>("XInternAtom");
  static const auto get = XlibFunction<GetWindowPropertyFunction>("XGetWindowProperty");
  static const auto free_data = XlibFunction<FreeFunction>("XFree");
  if (intern == nullptr || get == nullptr || free_data == nullptr) return 0;
  Atom type = None;
  int format = 0;
  unsigned long got = 0, after = 0;
  unsigned char* data = nullptr;
  // Offset and length count 32-bit units, so a count of 4 asks for at most 16 bytes of the
  // property. The call waits for the server's reply.
  if (get(display, window, intern(display, name, False), 0, count, False, AnyPropertyType, &type,
          &format, &got, &after, &data) != Success) {
    return 0;
  }
  int read = 0;
  // A property that does not exist still returns Success, but with format 0, so it ends here with
  // 0 items read.
  if (data != nullptr && format == 32) {
    // Format 32 comes as longs, whatever their size.
    const long* values = reinterpret_cast<const long*>(data);
    for (; read < static_cast<int>(got) && read < count; ++read) items[read] = values[read];
  }
  // Xlib allocated the data, and it may be there even when no items were taken, so it is freed
  // whatever the format was.
  if (data != nullptr) free_data(data);
  return read;
}

// Whether the link is wanted: not with PULVANETA_X11_SHORTCUT=0.
bool X11ShortcutWanted() {
  const char* wanted = std::getenv("PULVANETA_X11_SHORTCUT");
  return wanted == nullptr || std::strcmp(wanted, "0") != 0;
}

// What X11PointerToldInQueue found so far.
struct ToldScan {
  Window window = 0;
  X11PointerTold told;
};

// Called by Xlib for each queued event, with the display locked: it only
// reads the event, and matches none, so that the queue stays as it was.
Bool NotePointerTold(Display*, XEvent* event, XPointer arg) {
  auto* scan = reinterpret_cast<ToldScan*>(arg);
  switch (event->type) {
    case EnterNotify:
      if (event->xcrossing.window == scan->window) {
        scan->told = {X11PointerTold::Kind::Over, event->xcrossing.x, event->xcrossing.y};
      }
      break;
    case MotionNotify:
      if (event->xmotion.window == scan->window) {
        scan->told = {X11PointerTold::Kind::Over, event->xmotion.x, event->xmotion.y};
      }
      break;
    case LeaveNotify:
      if (event->xcrossing.window == scan->window) scan->told = {X11PointerTold::Kind::Off, 0, 0};
      break;
    default:
      break;
  }
  return False;
}
#endif

}  // namespace

// The parts of the link are filled independently. Without the XInput extension or a graphics
// context, the socket, display and window still stand; X11PutRects then returns false, while core
// motions can still be taken.
X11Link WindowX11Link(SDL_Window* window) {
  X11Link link;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!X11ShortcutWanted()) return link;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl::GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    // The descriptor and the display stay SDL's and Xlib's: the link only borrows them, and
    // X11ReleaseLink closes neither.
    link.fd = ConnectionNumber(info.info.x11.display);
    link.display = info.info.x11.display;
    link.window = info.info.x11.window;
    static const auto query = XlibFunction<QueryExtensionFunction>("XQueryExtension");
    int opcode = 0, first_event = 0, first_error = 0;
    if (query != nullptr &&
        query(info.info.x11.display, "XInputExtension", &opcode, &first_event, &first_error)) {
      // X11TakeMotions compares this with the extension number of generic events. Left at -1 it
      // matches none, and such events are left for SDL.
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
      // A value mask of 0 gives a context with X's defaults. It is the one server resource the
      // link owns, freed in X11ReleaseLink.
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
  // Frees only the description of the image, not the pixels it points to.
  if (link.image != nullptr) DestroyImage(static_cast<XImage*>(link.image));
  static const auto free_gc = XlibFunction<FreeGcFunction>("XFreeGC");
  if (link.gc != nullptr && free_gc != nullptr) {
    free_gc(static_cast<Display*>(link.display), static_cast<GC>(link.gc));
  }
#endif
  // Resetting the link makes a second release do nothing, and the other functions then see a null
  // display or context and back out.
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
  // The image is kept between calls and describes the surface by address, size and pitch. If one
  // of these differs, as after a resize, the old description would make Xlib read the wrong
  // memory, so it is made anew.
  if (image != nullptr &&
      (image->data != pixels.pixels || image->width != pixels.width ||
       image->height != pixels.height || image->bytes_per_line != pixels.pitch)) {
    DestroyImage(image);
    image = nullptr;
  }
  if (image == nullptr) {
    const auto* visual = static_cast<const Visual*>(link.visual);
    // The bits per pixel and the depth are separate: 4 bytes a pixel give 32 bits, while the
    // visual's depth may be 24. The colour masks come from the visual.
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
    // On the heap because the link keeps it for later calls. XInitImage then fills in the function
    // pointers that Xlib works the image with, and returns 0 if the fields do not fit together.
    image = new XImage(SurfaceImage(surface, server));
    if (init_image(image) == 0) {
      DestroyImage(image);
      image = nullptr;
    }
    // Stored on failure too, as nullptr, so that the link never keeps the pointer to an image
    // deleted above.
    link.image = image;
    if (image == nullptr) return false;
  }
  for (int i = 0; i < count; ++i) {
    const X11Rect& rect = rects[i];
    // Source and destination positions are the same because the image covers the whole window
    // surface. The pixels have been copied by the time the call returns, so the surface may be
    // drawn on again at once.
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
  // An empty link counts as having nothing queued.
  if (link.display == nullptr || queued == nullptr) return false;
  return queued(static_cast<Display*>(link.display), QueuedAlready) > 0;
#else
  (void)link;
  return false;
#endif
}

// Each event is looked at in place first and removed only once it proves to be a motion, so the
// order of what remains for SDL is unchanged. Motions of other windows are removed as well, but
// not reported.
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
    // With no way to look at the queue, it reports events waiting and no motions, so that the
    // caller does not take the queue for empty.
    motions.others_waiting = true;
    return motions;
  }
  // The core motion, or the XInput one where SDL's selection of it stands.
  int waiting = queued(display, source == X11Source::Socket ? QueuedAfterFlush : QueuedAlready);
  // The count is taken once and lowered by hand, so events that arrive meanwhile wait for the next
  // call, and XPeekEvent, which blocks on an empty queue, is called only while an event is there.
  // With 40 motions queued, 32 are returned and waiting ends at 8, so others_waiting is true
  // although the rest are motions too.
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
    // The type comes first: the cookie fields mean something only in a GenericEvent.
    if (event.type != GenericEvent || event.xcookie.extension != link.input_opcode ||
        event.xcookie.evtype != XI_Motion) {
      // Leaves without lowering waiting, so the event just seen makes others_waiting true.
      break;
    }
    next(display, &event);
    --waiting;
    // The details of an XInput event are held by Xlib and must be fetched. When that fails there
    // is nothing to free, so the event is skipped.
    if (!event_data(display, &event.xcookie)) continue;
    const auto* motion = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    // As in SDL: a motion a touch stands for is left to the touch's events.
    if (motion->event == link.window && (motion->flags & XIPointerEmulated) == 0) {
      // XInput positions are fractional; the cast cuts toward zero, so 10.7 becomes 10.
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

X11PointerTold X11PointerToldInQueue(const X11Link& link) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto check_if = XlibFunction<CheckIfEventFunction>("XCheckIfEvent");
  auto* display = static_cast<Display*>(link.display);
  if (display == nullptr || check_if == nullptr) return {};
  ToldScan scan;
  scan.window = link.window;
  // Goes through the queue, reads the socket without waiting, and goes
  // through what came: SDL's pump right after finds the same events.
  XEvent unused;
  check_if(display, &unused, NotePointerTold, reinterpret_cast<XPointer>(&scan));
  return scan.told;
#else
  (void)link;
  return {};
#endif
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
  // Two selections are cleared: the one on the root window, where raw events are asked for, and
  // the window's own below. A selection belongs to one client, so other programs keep theirs.
  select_events(display, DefaultRootWindow(display), &events, 1);
  select_events(display, link.window, &events, 1);
#else
  (void)link;
#endif
}

void X11OnConnectionLost(void (*on_lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto set_handler = XlibFunction<SetIOErrorHandlerFunction>("XSetIOErrorHandler");
  auto set_error_handler = XlibFunction<SetErrorHandlerFunction>("XSetErrorHandler");
  if (set_handler == nullptr) return;
  connection_lost = on_lost;
  set_handler(OnIOError);
  // Set before SDL's video started, ours is the handler SDL hands its
  // errors on to: set again here, SDL's would call ours and ours SDL's.
  if (set_error_handler != nullptr && !error_handler_set) {
    error_handler_set = true;
    xlib_error_handler = set_error_handler(OnError);
  }
#else
  (void)on_lost;
#endif
}

void X11HandleErrorsBeforeVideo() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL uses X11 only with a display named so.
  if (std::getenv("DISPLAY") == nullptr || error_handler_set) return;
  // Loaded as SDL loads it; SDL's own load then takes this one.
  if (dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL) == nullptr) return;
  auto set_error_handler = XlibFunction<SetErrorHandlerFunction>("XSetErrorHandler");
  if (set_error_handler == nullptr) return;
  error_handler_set = true;
  xlib_error_handler = set_error_handler(OnError);
#endif
}

bool X11SetFullscreen(SDL_Window* window, bool fullscreen, bool& maximized) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto intern = XlibFunction<InternAtomFunction>("XInternAtom");
  Display* display = nullptr;
  Window xwindow = 0;
  if (intern == nullptr || !WindowOf(window, display, xwindow)) return false;
  constexpr long kRemove = 0, kAdd = 1;
  auto atom = [&](const char* name) { return static_cast<long>(intern(display, name, False)); };
  const long vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  const long horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  const long full = atom("_NET_WM_STATE_FULLSCREEN");
  // Full screen is asked of a window that is not maximized, and the window
  // is maximized again after it. Mutter (43) holds back an Xwayland
  // window's pictures while it resizes it, until it has drawn the window at
  // the new size; a maximized frame that fills the screen is as large as the
  // full screen, nothing is drawn anew, and the pictures stay held for ever.
  if (fullscreen) {
    long states[16];
    int count = ReadProperty(display, xwindow, "_NET_WM_STATE", states, 16);
    maximized = std::find_if(states, states + count, [&](long state) {
                  return state == vertical || state == horizontal;
                }) != states + count;
    if (maximized)
      SendToWindowManager(display, xwindow, "_NET_WM_STATE", kRemove, vertical, horizontal);
    return SendToWindowManager(display, xwindow, "_NET_WM_STATE", kAdd, full);
  }
  // Back as it was: mutter (48) maximizes a window it makes full screen;
  // taken out of that first, it leaves full screen for its size before.
  if (!maximized)
    SendToWindowManager(display, xwindow, "_NET_WM_STATE", kRemove, vertical, horizontal);
  bool sent = SendToWindowManager(display, xwindow, "_NET_WM_STATE", kRemove, full);
  if (sent && maximized)
    SendToWindowManager(display, xwindow, "_NET_WM_STATE", kAdd, vertical, horizontal);
  maximized = false;
  return sent;
#else
  (void)window;
  (void)fullscreen;
  (void)maximized;
  return false;
#endif
}

bool X11PointerInWindow(SDL_Window* window, int& x, int& y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto query = XlibFunction<QueryPointerFunction>("XQueryPointer");
  Display* display = nullptr;
  Window xwindow = 0;
  if (query == nullptr || !WindowOf(window, display, xwindow)) return false;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned int buttons = 0;
  return query(display, xwindow, &root, &child, &root_x, &root_y, &x, &y, &buttons) != False;
#else
  (void)window;
  (void)x;
  (void)y;
  return false;
#endif
}

void X11AskFrameExtents(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (WindowOf(window, display, xwindow)) {
    // The answer comes as a property on the window, not as a reply, so X11ReadFrameExtents has to
    // be called later to pick it up.
    SendToWindowManager(display, xwindow, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
  }
#else
  (void)window;
#endif
}

std::optional<FrameExtents> X11ReadFrameExtents(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!WindowOf(window, display, xwindow)) return std::nullopt;
  long items[4];
  return FrameExtentsFromItems(items,
                               ReadProperty(display, xwindow, "_NET_FRAME_EXTENTS", items, 4));
#else
  (void)window;
  return std::nullopt;
#endif
}

bool X11FrameExtentsAnswered(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto intern = XlibFunction<InternAtomFunction>("XInternAtom");
  Display* display = nullptr;
  Window xwindow = 0;
  if (intern == nullptr || !WindowOf(window, display, xwindow)) return false;
  // mutter 43 lists 80 atoms, KWin 5.27 73.
  constexpr int kMostSupported = 512;
  long supported[kMostSupported];
  int count = ReadProperty(display, DefaultRootWindow(display), "_NET_SUPPORTED", supported,
                           kMostSupported);
  const long asking = static_cast<long>(intern(display, "_NET_REQUEST_FRAME_EXTENTS", False));
  return std::find(supported, supported + count, asking) != supported + count;
#else
  (void)window;
  return false;
#endif
}

}  // namespace hosts::desktop
