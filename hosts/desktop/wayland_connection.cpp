/*
 * Talks to the Wayland compositor over the connection SDL opened, to read the first output's mode
 * and to show frames from shared-memory buffers. WaylandFrame::Start binds wl_shm; after that a
 * frame goes through Surface, which hands out a free buffer brought up to date, and Show, which
 * attaches and commits it. The listeners write straight into the objects whose addresses they were
 * given, and the ring learns of a release only when the display's events are dispatched. Without
 * SDL's Wayland driver the same calls are built but refuse.
 */
#include "wayland_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sdl_library.h"

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

namespace hosts::desktop {
namespace {

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
// The client library as SDL loaded it: the game does not link it. Its
// protocol's requests are made here by their numbers, as its generated
// header would make them.
struct Client {
  wl_proxy* (*marshal_flags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, ...);
  int (*add_listener)(wl_proxy*, void (**)(void), void*);
  uint32_t (*get_version)(wl_proxy*);
  void (*destroy)(wl_proxy*);
  int (*prepare_read)(wl_display*);
  int (*read_events)(wl_display*);
  void (*cancel_read)(wl_display*);
  int (*dispatch_pending)(wl_display*);
  int (*get_fd)(wl_display*);
  int (*flush)(wl_display*);
  int (*get_error)(wl_display*);
  const wl_interface* registry;
  const wl_interface* shm;
  const wl_interface* shm_pool;
  const wl_interface* buffer;
  const wl_interface* output;
  const wl_interface* callback;
};

// The lookup runs once, on the first call, and its outcome is kept, a failure too: called before
// SDL has loaded the library, it would give null for the rest of the run.
const Client* TheClient() {
  static const Client client = [] {
    Client c{};
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the calls go to
    // the same copy that made SDL's display. The handle stays open, since the pointers found lead
    // into it.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return c;
    auto find = [library](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    };
    find(c.marshal_flags, "wl_proxy_marshal_flags");
    find(c.add_listener, "wl_proxy_add_listener");
    find(c.get_version, "wl_proxy_get_version");
    find(c.destroy, "wl_proxy_destroy");
    find(c.prepare_read, "wl_display_prepare_read");
    find(c.read_events, "wl_display_read_events");
    find(c.cancel_read, "wl_display_cancel_read");
    find(c.dispatch_pending, "wl_display_dispatch_pending");
    find(c.get_fd, "wl_display_get_fd");
    find(c.flush, "wl_display_flush");
    find(c.get_error, "wl_display_get_error");
    find(c.registry, "wl_registry_interface");
    find(c.shm, "wl_shm_interface");
    find(c.shm_pool, "wl_shm_pool_interface");
    find(c.buffer, "wl_buffer_interface");
    find(c.output, "wl_output_interface");
    find(c.callback, "wl_callback_interface");
    return c;
  }();
  bool complete = client.marshal_flags && client.add_listener && client.get_version &&
                  client.destroy && client.prepare_read && client.read_events &&
                  client.cancel_read && client.dispatch_pending && client.get_fd && client.flush &&
                  client.get_error && client.registry && client.shm && client.shm_pool &&
                  client.buffer;
  return complete ? &client : nullptr;
}

// Request numbers, from the core protocol.
constexpr uint32_t kDisplaySync = 0;
constexpr uint32_t kDisplayGetRegistry = 1;
constexpr uint32_t kRegistryBind = 0;
constexpr uint32_t kShmCreatePool = 0;
constexpr uint32_t kShmPoolCreateBuffer = 0;
constexpr uint32_t kShmPoolDestroy = 1;
constexpr uint32_t kBufferDestroy = 0;
constexpr uint32_t kSurfaceAttach = 1;
constexpr uint32_t kSurfaceDamage = 2;
constexpr uint32_t kSurfaceCommit = 6;
constexpr uint32_t kSurfaceDamageBuffer = 9;  // since kDamageBufferSince
constexpr uint32_t kShmFormatXrgb8888 = 1;
constexpr uint32_t kOutputRelease = 0;  // since version 3
constexpr uint32_t kOutputReleaseSince = 3;
constexpr uint32_t kOutputModeCurrent = 1;

wl_proxy* Proxy(void* p) {
  return static_cast<wl_proxy*>(p);
}

// Display and surface are written only when the answer is true. SDL needs the version set in the
// info before the call, and the subsystem test keeps the union's wl member from being read for a
// window of another system.
bool WindowOf(SDL_Window* window, wl_display*& display, wl_surface*& surface) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !sdl::GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  display = info.info.wl.display;
  surface = info.info.wl.surface;
  return true;
}

// How long the game waits for the compositor to answer what it asked at
// the window's start; a compositor that does not answer leaves the window
// to SDL's own ways.
constexpr int kRoundtripTimeoutMs = 1000;

void OnSyncDone(void* data, wl_proxy*, uint32_t) {
  *static_cast<bool*>(data) = true;
}

// A listener is an array of function pointers in the order of the interface's event numbers, and
// the library calls them with that event's arguments. Order and parameters must both match the
// protocol, as the casts hide a mismatch from the compiler.
void (*const kSyncListener[])(void) = {reinterpret_cast<void (*)(void)>(OnSyncDone)};

// wl_display_roundtrip with a bound: the events up to the compositor's
// answer to a sync, dispatched; false when it has not answered in time.
bool Roundtrip(const Client* client, wl_display* display) {
  auto* display_proxy = reinterpret_cast<wl_proxy*>(display);
  wl_proxy* sync = client->marshal_flags(display_proxy, kDisplaySync, client->callback,
                                         client->get_version(display_proxy), 0, nullptr);
  if (sync == nullptr) return false;
  bool done = false;
  client->add_listener(sync, const_cast<void (**)(void)>(kSyncListener), &done);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRoundtripTimeoutMs);
  // Each pass dispatches what is queued, then waits on the socket for the time left. Done is
  // tested again after the dispatch, or an answer just handled would be followed by a needless
  // wait.
  while (!done && client->get_error(display) == 0) {
    if (client->dispatch_pending(display) < 0) break;
    if (done) break;
    // Once prepare_read succeeds it must be paired with read_events or cancel_read, and both
    // branches below keep to that. The flush comes before the poll because the sync may still lie
    // in the client's own send buffer.
    if (client->prepare_read(display) != 0) continue;  // more to dispatch first
    client->flush(display);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{client->get_fd(display), POLLIN, 0};
    // With 250 ms gone the poll gets the other 750; with none left it is skipped and counts as 0,
    // a timeout. A poll that fails, as when a signal interrupts it, gives -1: the read is
    // cancelled and the loop tries again within the same deadline.
    int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled > 0) {
      if (client->read_events(display) < 0) break;
    } else {
      client->cancel_read(display);
      if (polled == 0) break;  // the bound
    }
  }
  // A late answer goes to no listener: the destroyed proxy's events are dropped.
  client->destroy(sync);
  return done;
}

void OnGlobal(void* data, wl_proxy* registry, uint32_t name, const char* interface,
              uint32_t version) {
  const Client* client = TheClient();
  auto** shm = static_cast<void**>(data);
  // The first wl_shm announced is the one kept. WaylandFrame holds on to its registry, so this can
  // run again after Start, and the null test keeps a later announcement from replacing the bound
  // object.
  if (*shm != nullptr || std::strcmp(interface, "wl_shm") != 0) return;
  *shm = client->marshal_flags(registry, kRegistryBind, client->shm, 1, 0, name, client->shm->name,
                               1u, nullptr);
  (void)version;
}

// Needed though empty: the library aborts when an event arrives for a null entry in the listener.
void OnGlobalRemove(void*, wl_proxy*, uint32_t) {}

void (*const kRegistryListener[])(void) = {reinterpret_cast<void (*)(void)>(OnGlobal),
                                           reinterpret_cast<void (*)(void)>(OnGlobalRemove)};

// The first output, bound while the registry is read, and what it says.
struct OutputQuery {
  wl_proxy* output = nullptr;
  uint32_t version = 0;
  WaylandOutput::State* state = nullptr;
};

void OnOutputGeometry(void* data, wl_proxy*, int32_t, int32_t, int32_t, int32_t, int32_t,
                      const char*, const char*, int32_t transform) {
  // Odd transforms (90, 270, and flipped 90, 270) turn the output on its side.
  static_cast<WaylandOutput::State*>(data)->turned = (transform & 1) != 0;
}

// An output may list several modes, and only the one flagged current counts. Setting moded tells
// Start that a size has really come.
void OnOutputMode(void* data, wl_proxy*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* state = static_cast<WaylandOutput::State*>(data);
  if ((flags & kOutputModeCurrent) == 0) return;
  state->mode.width = width;
  state->mode.height = height;
  state->moded = true;
}

void OnOutputDone(void*, wl_proxy*) {}

void OnOutputScale(void* data, wl_proxy*, int32_t factor) {
  if (factor >= 1) static_cast<WaylandOutput::State*>(data)->mode.scale = factor;
}

void (*const kOutputListener[])(void) = {reinterpret_cast<void (*)(void)>(OnOutputGeometry),
                                         reinterpret_cast<void (*)(void)>(OnOutputMode),
                                         reinterpret_cast<void (*)(void)>(OnOutputDone),
                                         reinterpret_cast<void (*)(void)>(OnOutputScale)};

void OnOutputGlobal(void* data, wl_proxy* registry, uint32_t name, const char* interface,
                    uint32_t version) {
  const Client* client = TheClient();
  auto* query = static_cast<OutputQuery*>(data);
  if (query->output != nullptr || std::strcmp(interface, "wl_output") != 0) return;
  // Version 3 is the ceiling because version 4 adds events for which kOutputListener has no
  // entries. An output offered at 4 is bound at 3, one offered at 2 stays at 2.
  uint32_t bound = std::min(version, kOutputReleaseSince);
  query->output = client->marshal_flags(registry, kRegistryBind, client->output, bound, 0, name,
                                        client->output->name, bound, nullptr);
  query->version = bound;
  if (query->output != nullptr) {
    client->add_listener(query->output, const_cast<void (**)(void)>(kOutputListener), query->state);
  }
}

void (*const kOutputRegistryListener[])(void) = {reinterpret_cast<void (*)(void)>(OnOutputGlobal),
                                                 reinterpret_cast<void (*)(void)>(OnGlobalRemove)};

// Data is the entry of buffers_ whose address MakeBuffers registered, so that array must stay
// where it is while the proxies live.
void OnRelease(void* data, wl_proxy*) {
  auto* buffer = static_cast<WaylandFrame::Buffer*>(data);
  buffer->ring->Released(buffer->index);
}

void (*const kBufferListener[])(void) = {reinterpret_cast<void (*)(void)>(OnRelease)};

#endif

}  // namespace

// Unset means yes, and only exactly 0 turns the buffers off: 00 or no would leave them on.
bool WaylandOwnBuffersChosen() {
  const char* wanted = std::getenv("PULVANETA_WAYLAND_SHM");
  return wanted == nullptr || std::strcmp(wanted, "0") != 0;
}

// An error on a display is fatal and stays set, so once true for a window's connection this does
// not turn false again while that display lives.
bool WaylandConnectionBroken(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  const Client* client = TheClient();
  return client != nullptr && WindowOf(window, display, surface) && client->get_error(display) != 0;
#else
  (void)window;
  return false;
#endif
}

bool WaylandOutput::Start(SDL_Window* window, WaylandOutputMode& mode) {
  Stop();
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  if (client == nullptr || !WindowOf(window, display, surface)) return false;
  auto* display_proxy = reinterpret_cast<wl_proxy*>(display);
  wl_proxy* registry = client->marshal_flags(display_proxy, kDisplayGetRegistry, client->registry,
                                             client->get_version(display_proxy), 0, nullptr);
  if (registry == nullptr) return false;
  // Cleared before the listeners are added: a moded left from an earlier Start would pass for an
  // answer from this output.
  state_ = State{};
  OutputQuery query;
  query.state = &state_;
  client->add_listener(registry, const_cast<void (**)(void)>(kOutputRegistryListener), &query);
  // The globals, then what the output bound among them says of itself.
  if (Roundtrip(client, display) && query.output != nullptr) Roundtrip(client, display);
  // The registry's listener points at query on this stack, so the registry must go before Start
  // returns. The output's listener points at state_, a member, and may still be called until Stop.
  client->destroy(registry);
  output_ = query.output;
  version_ = query.version;
  // By now output_ holds whatever was bound, so even when no mode came the next Stop lets go of
  // it.
  if (!state_.moded) return false;
  mode = state_.mode;
  // A mode of 1920x1080 under transform 1 is given as 1080x1920. The swap waits until both events
  // are in, as geometry and mode arrive separately.
  if (state_.turned) std::swap(mode.width, mode.height);
  return true;
#else
  (void)window;
  (void)mode;
  return false;
#endif
}

void WaylandOutput::Stop() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  if (output_ != nullptr && client != nullptr) {
    // The release request exists from version 3; before that only the client's side can be
    // dropped. WL_MARSHAL_FLAG_DESTROY destroys the proxy along with the request, so no destroy
    // follows it.
    if (version_ >= kOutputReleaseSince) {
      client->marshal_flags(Proxy(output_), kOutputRelease, nullptr, version_,
                            WL_MARSHAL_FLAG_DESTROY);
    } else {
      client->destroy(Proxy(output_));
    }
  }
#endif
  output_ = nullptr;
  version_ = 0;
}

bool WaylandFrame::Start(SDL_Window* window) {
  Stop();
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (!WaylandOwnBuffersChosen()) return false;
  const Client* client = TheClient();
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  if (client == nullptr || !WindowOf(window, display, surface)) return false;
  wl_proxy* registry = client->marshal_flags(
      reinterpret_cast<wl_proxy*>(display), kDisplayGetRegistry, client->registry,
      client->get_version(reinterpret_cast<wl_proxy*>(display)), 0, nullptr);
  if (registry == nullptr) return false;
  // OnGlobal writes the bound object straight into shm_, so this WaylandFrame must not move while
  // the registry lives.
  client->add_listener(registry, const_cast<void (**)(void)>(kRegistryListener), &shm_);
  Roundtrip(client, display);
  // Stored before shm_ is tested, so that Stop can destroy the registry on failure too. The
  // roundtrip's own answer is not needed: a wl_shm bound before the time ran out is enough.
  registry_ = registry;
  display_ = display;
  surface_ = surface;
  if (shm_ == nullptr) {
    Stop();
    return false;
  }
  return true;
#else
  (void)window;
  return false;
#endif
}

void WaylandFrame::Stop() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  FreeBuffers();
  if (client != nullptr) {
    if (shm_ != nullptr) client->destroy(Proxy(shm_));
    if (registry_ != nullptr) client->destroy(Proxy(registry_));
  }
#endif
  shm_ = nullptr;
  registry_ = nullptr;
  display_ = nullptr;
  surface_ = nullptr;
}

// Undoes MakeBuffers from whatever point it reached, which is why each step tests its pointer.
// Destroying the proxies also ends their release events, whose data points into buffers_.
void WaylandFrame::FreeBuffers() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  for (Buffer& buffer : buffers_) {
    if (buffer.proxy != nullptr && client != nullptr) {
      client->marshal_flags(Proxy(buffer.proxy), kBufferDestroy, nullptr,
                            client->get_version(Proxy(buffer.proxy)), WL_MARSHAL_FLAG_DESTROY);
    }
    buffer = Buffer{};
  }
#endif
  // The SDL surface only wraps the mapping and does not own it, so the memory needs its own
  // munmap, after the surface is gone.
  if (pixels_ != nullptr) sdl::FreeSurface(pixels_);
  pixels_ = nullptr;
  drawing_ = -1;
  missed_ = false;
  if (memory_ != nullptr) munmap(memory_, memory_size_);
  memory_ = nullptr;
  memory_size_ = 0;
  width_ = height_ = 0;
}

bool WaylandFrame::MakeBuffers(int width, int height) {
  FreeBuffers();
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  if (client == nullptr || shm_ == nullptr || width <= 0 || height <= 0) return false;
  // At 1280x960 a row is 5120 bytes and one buffer 4915200, so buffer 1 begins at byte 4915200 of
  // the shared mapping and buffer 2 at 9830400.
  int pitch = width * 4;
  size_t one = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  int fd = memfd_create("pulvaneta-frame", MFD_CLOEXEC);
  size_t size = one * kBuffers;
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (fd >= 0) close(fd);
    FreeBuffers();
    return false;
  }
  // MAP_SHARED lets the compositor see what is drawn here through its own mapping of the same
  // descriptor; writes to a private mapping would never reach it.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    FreeBuffers();
    return false;
  }
  memory_ = memory;
  memory_size_ = size;
  // The frames are drawn straight into the buffers: no picture of their
  // size besides them.
  pixels_ =
      sdl::CreateRGBSurfaceWithFormatFrom(memory, width, height, 32, pitch, SDL_PIXELFORMAT_RGB888);
  if (pixels_ == nullptr) {
    close(fd);
    FreeBuffers();
    return false;
  }
  wl_proxy* pool = client->marshal_flags(Proxy(shm_), kShmCreatePool, client->shm_pool,
                                         client->get_version(Proxy(shm_)), 0, nullptr, fd,
                                         static_cast<int32_t>(size));
  close(fd);  // the pool keeps its own
  if (pool == nullptr) {
    FreeBuffers();
    return false;
  }
  for (int i = 0; i < kBuffers; ++i) {
    Buffer& buffer = buffers_[i];
    buffer.pixels = static_cast<uint8_t*>(memory) + one * static_cast<size_t>(i);
    buffer.proxy =
        client->marshal_flags(pool, kShmPoolCreateBuffer, client->buffer, client->get_version(pool),
                              0, nullptr, static_cast<int32_t>(one * static_cast<size_t>(i)), width,
                              height, pitch, kShmFormatXrgb8888);
    buffer.ring = &ring_;
    buffer.index = i;
    if (buffer.proxy != nullptr) {
      client->add_listener(Proxy(buffer.proxy), const_cast<void (**)(void)>(kBufferListener),
                           &buffer);
    }
  }
  // The buffers keep the pool's memory alive on the compositor's side, so the pool can go as soon
  // as they are made.
  client->marshal_flags(pool, kShmPoolDestroy, nullptr, client->get_version(pool),
                        WL_MARSHAL_FLAG_DESTROY);
  // Tested only after the loop, when each proxy that was made is in buffers_, so FreeBuffers can
  // destroy those that succeeded.
  for (const Buffer& buffer : buffers_) {
    if (buffer.proxy == nullptr) {
      FreeBuffers();
      return false;
    }
  }
  width_ = width;
  height_ = height;
  // The new memory holds no picture, and Reset makes the first Take say so. It also records the
  // size that NeedsNewBuffers compares with next time.
  ring_.Reset(width, height);
  return true;
#else
  (void)width;
  (void)height;
  return false;
#endif
}

// Null when not active, when the buffers cannot be made, or when the compositor holds them all;
// only the last sets missed_. One SDL surface serves every buffer and just its pixels pointer
// moves, so a pixel address must not be kept from one frame to the next.
SDL_Surface* WaylandFrame::Surface(int width, int height) {
  if (!Active()) return nullptr;
  if (pixels_ == nullptr || ring_.NeedsNewBuffers(width, height)) {
    if (!MakeBuffers(width, height)) return nullptr;
  }
  BufferRing::Draw draw;
  if (!ring_.Take(draw)) {
    missed_ = true;
    return nullptr;
  }
  missed_ = false;
  drawing_ = draw.buffer;
  uint8_t* to = buffers_[draw.buffer].pixels;
  if (draw.from >= 0 && !draw.copy.Empty()) {
    // Read only: the compositor may hold the buffer shown last.
    const uint8_t* from = buffers_[draw.from].pixels;
    size_t pitch = static_cast<size_t>(width_) * 4;
    const BufferRect& copy = draw.copy;
    for (int y = copy.y; y < copy.y + copy.height; ++y) {
      // Offsets are in bytes from the buffer's start: in a 1280-wide buffer, x 10 and y 2 give 2 *
      // 5120 + 40 = 10280. Going row by row leaves the pixels beside the rect alone.
      size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(copy.x) * 4;
      std::memcpy(to + at, from + at, static_cast<size_t>(copy.width) * 4);
    }
  }
  pixels_->pixels = to;
  return pixels_;
}

// Rects are in buffer pixels, and null stands for the whole picture. Of 20 rects the first 15 stay
// apart and the last slot holds the union of the other five, so no change is lost.
void WaylandFrame::Show(const SDL_Rect* rects, int count) {
  // Any rects past those the damage holds join the last.
  constexpr int kMaxChanged = Damage::kMaxRects;
  BufferRect changed[kMaxChanged];
  int kept = 0;
  if (rects == nullptr) {
    changed[kept++] = BufferRect{0, 0, width_, height_};
  } else {
    for (int i = 0; i < count; ++i) {
      BufferRect rect{rects[i].x, rects[i].y, rects[i].w, rects[i].h};
      if (kept < kMaxChanged) {
        changed[kept++] = rect;
      } else {
        changed[kMaxChanged - 1] = Union(changed[kMaxChanged - 1], rect);
      }
    }
  }
  Attach(changed, kept);
}

void WaylandFrame::Attach(const BufferRect* changed, int count) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const Client* client = TheClient();
  // Unless Surface has given out a buffer since the last Show, drawing_ is -1 and nothing is
  // committed.
  if (client == nullptr || pixels_ == nullptr || drawing_ < 0) return;
  BufferRect joined;
  for (int i = 0; i < count; ++i) joined = Union(joined, changed[i]);
  // The ring takes a single rect, so changes far apart cost a larger copy later: 10x10 at 0,0 and
  // 10x10 at 90,90 join into 100x100. The compositor is still told of them separately where the
  // surface's version allows.
  ring_.Shown(joined);
  Buffer& buffer = buffers_[drawing_];
  drawing_ = -1;
  wl_proxy* surface = Proxy(surface_);
  uint32_t version = client->get_version(surface);
  client->marshal_flags(surface, kSurfaceAttach, nullptr, version, 0, Proxy(buffer.proxy), 0, 0);
  Damage damage = DamageFor(changed, count, version);
  // This must split at the same version as DamageFor, which chose the rects' units by it.
  uint32_t request = version >= kDamageBufferSince ? kSurfaceDamageBuffer : kSurfaceDamage;
  for (int i = 0; i < damage.count; ++i) {
    const BufferRect& r = damage.rects[i];
    client->marshal_flags(surface, request, nullptr, version, 0, r.x, r.y, r.width, r.height);
  }
  // Attach and damage are only pending until the commit applies them together, so it comes last.
  // The flush then sends the requests, which could otherwise wait in the client's buffer.
  client->marshal_flags(surface, kSurfaceCommit, nullptr, version, 0);
  client->flush(static_cast<wl_display*>(display_));
#else
  (void)changed;
  (void)count;
#endif
}

}  // namespace hosts::desktop
