// The sound: SDL's audio output and the mixer that feeds it, opened on a
// thread of its own and rested while the game makes no sound.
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
#include "output_state.h"

namespace hosts::desktop {

class JoinedAudio;

class AudioOutput {
 public:
  explicit AudioOutput(const HostClock& clock) : clock_(clock) {}
  // Ends the opener as Close does, if nothing did.
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // On the starter thread, once it has tried to load SDL: starts the
  // opener's thread, which opens the output. Its signals are the starter's.
  void StartOpener(bool sdl_loaded);

  // The program's question: whether there is an output. The first asking
  // waits for the opener's first open, up to kProbeWaitUs and not past an
  // interrupt, and counts as a sound for the rest.
  bool Available();

  // Whether the awake output is due to rest; how long a wait may sleep
  // before it is. No SDL, no opener.
  bool RestDue(uint64_t now_us) const { return state_.RestDue(now_us); }
  uint64_t RestWaitUs(uint64_t now_us) const { return state_.RestWaitUs(now_us); }

  // A sound server that has not answered the first open this long counts as
  // stalled, and the output as found: it opens when the server answers.
  static constexpr uint64_t kProbeWaitUs = 1'500'000;
  // The quit waits this long for the opener to end once asked.
  static constexpr uint64_t kOpenerEndWaitUs = 250'000;

 private:
  friend class JoinedAudio;

  // The calls through JoinedAudio. None waits for the sound server: the
  // output is opened and closed on the opener's thread (a server may take
  // seconds to answer, or none), and a sound made meanwhile waits in the
  // mixer, which drops it if it comes too late.
  void SpeakerTone(uint16_t hz, uint64_t time_us);
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz);
  void RestWhenSilent();
  bool Close();

  // The output for a sound about to be made, asked to open if it rested.
  bool Awake();
  OpenerView Opener();
  bool SamplesPlaying();
  // Asks the opener to end and waits for it up to kOpenerEndWaitUs; false
  // when it did not end (it sits in the server), and is left behind.
  bool EndOpener();
  // The output, opened and running; 0 when there is none. On the opener.
  SDL_AudioDeviceID OpenDevice();
  // The opener's thread: opens the output, then opens and closes it when asked.
  void RunOpener();
  static void Callback(void* userdata, Uint8* stream, int length);

  const HostClock& clock_;
  std::mutex mixer_lock_;  // the mixer's, between the game and the callback
  common::AudioMixer mixer_;
  std::atomic<uint64_t> last_render_us_{0};

  // The game thread's.
  bool asked_ = false;
  OutputState state_;

  // Made by the starter; the game thread's once the starter is joined.
  std::thread opener_;
  bool abandoned_ = false;  // the opener was left behind in the server

  // Between the game, the starter and the opener's thread.
  std::mutex opener_lock_;
  std::condition_variable opener_wake_;
  bool start_done_ = false;     // the first open has answered
  bool start_found_ = false;    // with an output
  bool answered_none_ = false;  // the probe answered none before it did
  bool open_wanted_ = false;
  bool close_wanted_ = false;
  bool opener_ends_ = false;
  bool opener_ended_ = false;
  bool opening_ = false;  // the opener is waiting for the server to open one
  uint64_t opening_since_us_ = 0;
  SDL_AudioDeviceID device_ = 0;  // the opener's; 0 also while the output rests
};

// The output's calls for the game thread that reach the opener's thread,
// which the starter makes: SdlStart hands one out only once it has joined the
// starter, so that nothing reaches the opener before it exists for the game
// thread. While the starter has not been joined (it has not ended in time),
// the one handed out reaches nothing: its sounds are dropped.
class JoinedAudio {
 public:
  void SpeakerTone(uint16_t hz, uint64_t time_us) {
    if (output_ != nullptr) output_->SpeakerTone(hz, time_us);
  }
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
    if (output_ != nullptr) output_->PlaySamples(samples, count, rate_hz);
  }
  // Closes the awake output once it has been silent a while (RestDue), or
  // once it has stopped asking for sound (its server gone or stalled).
  void RestWhenSilent() {
    if (output_ != nullptr) output_->RestWhenSilent();
  }
  // At the end: lets the quit clip sound to its end (up to a second, and
  // not on an output that cannot play it), then ends the opener. False when
  // the opener sits in the sound server and was left behind, or the starter
  // was: SDL may then still run, so SDL is not ended, and the process ends
  // without returning (its objects are the opener's and the callback's).
  [[nodiscard]] bool Close() { return output_ != nullptr && output_->Close(); }

 private:
  friend class SdlStart;
  explicit JoinedAudio(AudioOutput* output) : output_(output) {}
  AudioOutput* output_;  // none while the starter is not joined
};

}  // namespace hosts::desktop
