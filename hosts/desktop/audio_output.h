// The sound: SDL's audio output and the mixer that feeds it, opened while SDL
// starts and rested while the game makes no sound.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/audio_mix.h"
#include "host_clock.h"

namespace hosts::desktop {

class AudioOutput {
 public:
  explicit AudioOutput(const HostClock& clock) : clock_(clock) {}

  // On the starter thread: opens the output, when SDL is loaded, and then
  // says that the audio's part of the start is done.
  void StartOnStarterThread(bool sdl_loaded);
  // Takes over the output the starter opened (or found none), once its
  // audio part is done: waits for that, calls nothing of SDL. Again: nothing.
  void TakeOverFromStarter();

  // The program's question: whether there is an output. The first asking
  // waits for the audio's part of the start only, so that the video's set-up
  // goes on meanwhile, and counts as a sound for the rest.
  bool Available();

  // The calls below use SDL: only through SdlStart::Audio(), which hands the
  // output over with SDL once the starter has been joined.
  void SpeakerTone(uint16_t hz, uint64_t time_us);
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz);
  // Closes the open output once it has been silent a while (RestDue).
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
  // The output for a sound about to be made, opened again if it rested.
  bool Awake();
  // The output, opened and running; 0 when there is none.
  SDL_AudioDeviceID OpenDevice();
  static void Callback(void* userdata, Uint8* stream, int length);

  const HostClock& clock_;
  common::AudioMixer mixer_;

  // The starter's, until taken over.
  std::atomic<bool> started_{false};
  SDL_AudioDeviceID started_device_ = 0;
  bool taken_over_ = false;

  bool asked_ = false;
  bool available_ = false;
  SDL_AudioDeviceID device_ = 0;  // 0 also while the output rests
  uint64_t last_sound_us_ = 0;
};

}  // namespace hosts::desktop
