// The window's Wayland connection, as far as the host looks past SDL at it:
// whether it broke, and the window's pixels in shared memory.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "wayland_buffers.h"

namespace hosts::desktop {

// Whether the window is SDL's on Wayland and its connection to the
// compositor has broken (the compositor ended): SDL tells that only as a
// quit event, as if the window had been closed.
bool WaylandConnectionBroken(SDL_Window* window);

// Whether the window is to be drawn in the game's own shared-memory
// buffers (WaylandFrame) where the compositor offers them: unless the user
// keeps SDL's way (PULVANETA_WAYLAND_SHM=0), for comparing the two.
bool WaylandOwnBuffersChosen();

// The compositor's first output as it tells it: its current mode in pixels
// (as the output is turned) and its scale.
struct WaylandOutputMode {
  int width = 0, height = 0;
  int scale = 1;
};
// The compositor's first output, bound for as long as the window lives:
// the compositor keeps telling the surface it entered each output object
// bound, and SDL's handlers there cannot take one that is gone.
class WaylandOutput {
 public:
  WaylandOutput() = default;
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;
  ~WaylandOutput() { Stop(); }

  // For a window of SDL's Wayland video; false when the compositor names no
  // output or cannot be asked. Its mode, as then told, in mode.
  bool Start(SDL_Window* window, WaylandOutputMode& mode);
  // After the window is destroyed, before the connection closes.
  void Stop();

  // What the output says of itself, as its events fill it in.
  struct State {
    WaylandOutputMode mode;
    bool turned = false;  // by a quarter or three: its mode's sides swap
    bool moded = false;
  };

 private:
  void* output_ = nullptr;
  uint32_t version_ = 0;
  State state_;
};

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

  // The pixels to draw the next frame into (32-bit XRGB), width x height:
  // the free buffer, brought up to the picture shown last; made anew
  // (black) when the size changes. nullptr when they cannot be, or while
  // the compositor holds every buffer (then FrameWaiting).
  SDL_Surface* Surface(int width, int height);
  // Hands the compositor the buffer drawn, with the rects drawn into it
  // (all of it: nullptr) damaged.
  void Show(const SDL_Rect* rects, int count);
  // Whether a frame found no buffer to draw into and one is free now.
  bool FrameWaiting() const { return missed_ && ring_.CanDraw(); }

  struct Buffer {
    void* proxy = nullptr;  // the wl_buffer
    uint8_t* pixels = nullptr;
    BufferRing* ring = nullptr;  // told when the compositor releases it
    int index = 0;
  };

 private:
  void FreeBuffers();
  bool MakeBuffers(int width, int height);
  void Attach(const BufferRect* changed, int count);

  static constexpr int kBuffers = BufferRing::kBuffers;
  void* display_ = nullptr;
  void* surface_ = nullptr;
  void* registry_ = nullptr;
  void* shm_ = nullptr;
  SDL_Surface* pixels_ = nullptr;  // over the buffer being drawn
  int drawing_ = -1;               // that buffer, until shown
  bool missed_ = false;            // a frame found every buffer held
  void* memory_ = nullptr;
  size_t memory_size_ = 0;
  int width_ = 0, height_ = 0;
  Buffer buffers_[kBuffers];
  BufferRing ring_;
};

}  // namespace hosts::desktop
