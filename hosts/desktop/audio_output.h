// The sound: SDL's audio output and the mixer that feeds it, opened while SDL
// starts and rested while the game makes no sound.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/audio_mix.h"
#include "host_clock.h"

namespace hosts::desktop {

class AudioOutput {
 public:
  explicit AudioOutput(const HostClock& clock) : clock_(clock) {}
  ~AudioOutput();

  // On the starter thread: opens the output, when SDL is loaded, and then
  // says that the audio's part of the start is done.
  void StartOnStarterThread(bool sdl_loaded);
  // Takes over the output the starter opened (or the lack of one): waits
  // until the starter's audio part is done, and calls nothing of SDL. A
  // second call does nothing.
  void TakeOverFromStarter();

  // The program's question: whether there is an output. The first asking
  // waits for the audio's part of the start only, so that the video's set-up
  // goes on meanwhile, and counts as a sound for the rest.
  bool Available();

  // The calls below use SDL: only through SdlStart::Audio(), which hands the
  // output over with SDL once the starter has been joined. None of them
  // waits for the sound server: the output is opened and closed on a thread
  // of its own (a server may take seconds to answer, or none), and a sound
  // made meanwhile waits in the mixer, which drops it if it comes too late.
  void SpeakerTone(uint16_t hz, uint64_t time_us);
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz);
  // Closes the open output once it has been silent a while (RestDue), or
  // once it has stopped asking for sound (its server gone or stalled).
  void RestWhenSilent();
  // At the end: lets the quit clip sound to its end, up to a second, then
  // closes the output.
  void Close();

  // Whether the open output is due to rest: no sound for a while. No SDL.
  bool RestDue(uint64_t now_us) const;
  // How long a wait may sleep before the open output is due to rest. No SDL.
  uint64_t RestWaitUs(uint64_t now_us) const;

 private:
  // True while card samples are still sounding.
  bool SamplesPlaying();
  // Whether the open output has stopped asking for sound for a while (its
  // server gone or stalled); not while one is being opened.
  bool Stopped(uint64_t now_us);
  // The output for a sound about to be made, opened again if it rested.
  bool Awake();
  // The output, opened and running; 0 when there is none. On the starter's
  // or the opener's thread.
  SDL_AudioDeviceID OpenDevice();
  // The opener's thread: opens and closes the output when asked.
  void RunOpener();
  static void Callback(void* userdata, Uint8* stream, int length);

  const HostClock& clock_;
  std::mutex mixer_lock_;  // the mixer's, between the game and the callback
  common::AudioMixer mixer_;
  std::atomic<uint64_t> last_render_us_{0};

  // The starter's, until taken over.
  std::atomic<bool> started_{false};
  SDL_AudioDeviceID started_device_ = 0;
  bool taken_over_ = false;

  bool asked_ = false;
  bool available_ = false;
  bool awake_ = false;  // the game's view: an output open or asked for
  uint64_t last_sound_us_ = 0;

  // Between the game and the opener's thread.
  std::thread opener_;
  std::mutex opener_lock_;
  std::condition_variable opener_wake_;
  bool open_wanted_ = false;
  bool close_wanted_ = false;
  bool opener_ends_ = false;
  bool opening_ = false;          // the opener is waiting for the server to open one
  SDL_AudioDeviceID device_ = 0;  // the opener's; 0 also while the output rests
};

}  // namespace hosts::desktop
