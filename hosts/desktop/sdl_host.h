// The desktop host: an SDL window drawn in software, SDL audio, and the
// terminal the game was started from.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/audio_mix.h"
#include "common/frame_convert.h"
#include "platform/event_ring.h"
#include "platform/host.h"
#include "x11_connection.h"

namespace hosts::desktop {

class SdlHost final : public platform::Host {
 public:
  // Takes the terminal (signal handlers, raw keys) and starts loading SDL on
  // a thread of its own. Call once, before the PC runs.
  void Start();

  uint64_t NowUs() override;
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override;
  bool OpenWindow() override;
  void CloseWindow() override;
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override;
  uint32_t FrameIntervalUs() override { return frame_interval_us_; }
  bool OpenAudio() override;
  void SpeakerTone(uint16_t hz, uint64_t time_us) override;
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) override;
  bool ConsoleOut(const char* bytes, size_t count) override;
  void Shutdown(int exit_code) override;

 private:
  static constexpr size_t kReadChunk = 64;

  // True while card samples are still sounding: the end lets them finish.
  bool SamplesPlaying();

  void Queue(const platform::HostEvent& event) { queue_.Push(event); }
  void DropWindowEvents();

  // Reads the display connection and takes the window's events into our queue.
  void PumpWindowEvents();
  // Takes the pointer motions at the front of Xlib's queue, after reading the
  // socket unless read_socket is false.
  void TakeMotions(bool read_socket = true);
  // Takes what SDL has queued already, without reading the connection.
  void TakeSdlQueue();
  // One step of making the window ready while text mode waits; false when
  // there is nothing (more) to do.
  bool PrepareWindowStep();
  // On the starter thread: loads SDL, opens the audio output, and sets up
  // the video where it is made ready ahead (video_on_starter_).
  void StartSdl();
  // SDL's video subsystem, as graphics need it; false when there is no display.
  bool StartVideo();
  // Waits until the starter has opened the audio output (or found none) and
  // takes the output over. Calls nothing of SDL.
  void WaitForAudioStart();
  // Joins the starter thread, if it runs, before the main thread calls SDL.
  void JoinStarter();
  // The game's window at its size, hidden or shown, with the system's cursor
  // off; nullptr when it cannot be made.
  SDL_Window* CreateGameWindow(bool hidden);
  // The audio output, opened and running; 0 when there is none.
  SDL_AudioDeviceID OpenAudioDevice();
  // How long a wait may sleep before the open output is due to rest.
  uint64_t AudioRestWaitUs(uint64_t now_us) const;
  // The output for a sound about to be made, opened again if it rested.
  bool AudioAwake();
  void RestAudioWhenSilent();
  void TakeSdlEvent(const SDL_Event& event);
  void TakeKeyDown(const SDL_KeyboardEvent& key);
  void TakeText(const char* text);
  void TakeWindowEvent(const SDL_WindowEvent& window_event);
  void QueuePointer(platform::HostEventKind kind, int window_x, int window_y,
                    platform::MouseButton button);
  void QueueKey(uint8_t char_code, uint8_t scan_code);
  void QueueSimple(platform::HostEventKind kind);
  void QueueInitialPointer();
  void ReadTerminal(uint64_t timeout_us);

  // The window surface as it is now; false when there is none. Marks a full
  // repaint when its size or format changed.
  bool TakeSurface(common::PixelTarget& target);
  void RepaintAll();
  void ToggleFullscreen();
  void UpdateFrameInterval();

  static void AudioCallback(void* userdata, Uint8* stream, int length);

  uint64_t start_ns_ = 0;

  platform::HostEventQueue queue_;
  bool terminal_ended_ = false;

  // SDL, loaded by the starter thread; the error when it could not be.
  bool sdl_loaded_ = false;
  const char* sdl_error_ = nullptr;
  std::thread starter_;
  bool video_on_starter_ = false;  // the starter sets up X11's video too
  std::atomic<bool> audio_started_{false};
  SDL_AudioDeviceID started_audio_device_ = 0;  // the starter's, until taken over
  bool audio_adopted_ = false;
  std::atomic<bool> video_start_done_{false};

  bool video_ready_ = false;
  // Made ready in text mode's waits, in this order, then shown by OpenWindow.
  enum class Preparation : uint8_t { StartingVideo, VideoReady, WindowReady, SurfaceReady, Done };
  Preparation preparation_ = Preparation::Done;
  bool driver_hint_set_ = false;  // SDL_HINT_VIDEODRIVER set to X11 for it
  SDL_Window* hidden_window_ = nullptr;
  SDL_Surface* hidden_surface_ = nullptr;  // its surface, filled band by band
  int filled_bands_ = 0;
  SDL_Window* window_ = nullptr;  // shown: graphics mode
  SDL_Surface* surface_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  uint32_t surface_format_ = 0;
  bool repaint_all_ = true;
  common::ColorTable colors_;
  common::Letterbox box_;
  const uint8_t* framebuffer_ = nullptr;  // the PC's, once it presented
  platform::CursorState drawn_cursor_;    // the cursor as the window shows it
  uint32_t frame_interval_us_ = 16'667;
  uint64_t last_shown_us_ = 0;  // when the window was last sent a change
  uint32_t buttons_held_ = 0;
  // The pointer's last place in the window, from SDL's motions and from the
  // ones taken past SDL (TakeMotions), which SDL's own idea of it misses.
  bool pointer_known_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;

  // Keys: the scan code of the last key pressed, for the text it types, and
  // whether that key was taken whole, so that its text must not count again.
  uint8_t text_scan_code_ = 0;
  bool swallow_text_ = false;

  bool audio_tried_ = false;
  bool audio_available_ = false;
  SDL_AudioDeviceID audio_device_ = 0;  // 0 also while the output rests
  uint64_t last_sound_us_ = 0;
  common::AudioMixer mixer_;

  uint64_t last_pump_us_ = 0;
  X11Link x11_;  // the window's X connection, empty under other drivers
  // SDL may hold events that the socket no longer shows: it has read from the
  // connection since the last pump (a present waits for a reply), or the
  // socket said there is more.
  bool display_unread_ = true;
  // The socket was read to its end since: only Xlib's queue needs a look.
  bool socket_drained_ = false;
};

}  // namespace hosts::desktop
