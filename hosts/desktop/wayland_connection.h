// The window's Wayland connection, as far as the host looks past SDL at it:
// whether it broke, and the window's pixels in shared memory.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace hosts::desktop {

// Whether the window is SDL's on Wayland and its connection to the
// compositor has broken (the compositor ended): SDL tells that only as a
// quit event, as if the window had been closed.
bool WaylandConnectionBroken(SDL_Window* window);

// The window's pixels on Wayland in shared-memory buffers handed to the
// compositor with only the changed rects damaged. SDL's own window surface
// there is a GL texture drawn whole at every update: on software GL, most
// of a core while the pointer moves, and a GL driver's memory.
class WaylandFrame {
 public:
  WaylandFrame() = default;
  WaylandFrame(const WaylandFrame&) = delete;
  WaylandFrame& operator=(const WaylandFrame&) = delete;
  ~WaylandFrame() { Stop(); }

  // For a window of SDL's Wayland video with the compositor's shared memory
  // at hand; false otherwise (then SDL's surface serves).
  bool Start(SDL_Window* window);
  // Before the window is destroyed.
  void Stop();
  bool Active() const { return shm_ != nullptr; }

  // The pixels to draw (32-bit XRGB), width x height, kept between frames;
  // made anew (black) when the size changes. nullptr when they cannot be.
  SDL_Surface* Surface(int width, int height);
  // Hands the compositor the rects of the pixels (all of them: nullptr).
  void Show(const SDL_Rect* rects, int count);

  struct Buffer {
    void* proxy = nullptr;  // the wl_buffer
    uint8_t* pixels = nullptr;
    bool busy = false;  // held by the compositor until it releases it
    // What changed in the pixels since this buffer last had them.
    SDL_Rect stale{0, 0, 0, 0};
  };

 private:
  void FreeBuffers();
  bool MakeBuffers(int width, int height);

  static constexpr int kBuffers = 3;
  void* display_ = nullptr;
  void* surface_ = nullptr;
  void* registry_ = nullptr;
  void* shm_ = nullptr;
  SDL_Surface* pixels_ = nullptr;  // what is drawn, copied into a free buffer
  void* memory_ = nullptr;
  size_t memory_size_ = 0;
  int width_ = 0, height_ = 0;
  Buffer buffers_[kBuffers];
  int last_ = 0;
};

}  // namespace hosts::desktop
