#include "audio_output.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "sdl_library.h"
#include "terminal.h"

namespace hosts::desktop {
namespace {

constexpr uint64_t kCloseClipWaitUs = 1'000'000;
// The probe looks this often whether an interrupt came while it waits.
constexpr auto kProbeSlice = std::chrono::milliseconds(10);

}  // namespace

AudioOutput::~AudioOutput() {
  if (EndOpener() && !abandoned_) return;
  // Only where the quit did not end it: the opener still runs in this
  // object, so the process ends before the object does.
  std::fflush(nullptr);
  _exit(EXIT_FAILURE);
}

void AudioOutput::StartOpener(bool sdl_loaded) {
  if (!sdl_loaded) {
    {
      std::lock_guard lock(opener_lock_);
      start_done_ = true;
    }
    opener_wake_.notify_all();
    return;
  }
  {
    std::lock_guard lock(opener_lock_);
    opening_ = true;
    opening_since_us_ = clock_.NowUs();
  }
  opener_ = std::thread([this] { RunOpener(); });
}

bool AudioOutput::Available() {
  if (asked_) return state_.Available();
  asked_ = true;
  bool found = false;
  {
    std::unique_lock lock(opener_lock_);
    uint64_t deadline = clock_.NowUs() + kProbeWaitUs;
    // An interrupt ends the wait at once, as it would without one: the
    // program takes it at its next look, and the answer is then no output.
    while (!start_done_ && !InterruptPending() && clock_.NowUs() < deadline) {
      opener_wake_.wait_for(lock, kProbeSlice);
    }
    // Past the bound, an open under way counts: the server is there and has
    // stalled (stopped, or a swapping machine), and comes back as a rule.
    // Answering none would take the sound away for the whole game, and the
    // opener plays what waits once the server answers.
    found = start_done_ ? start_found_ : opening_ && !InterruptPending();
    // An output that opens after the answer none is closed again at once.
    answered_none_ = !found;
  }
  state_.Found(found, clock_.NowUs());
  return found;
}

void AudioOutput::Callback(void* userdata, Uint8* stream, int length) {
  auto* self = static_cast<AudioOutput*>(userdata);
  uint64_t now_us = self->clock_.NowUs();
  self->last_render_us_.store(now_us, std::memory_order_relaxed);
  std::lock_guard lock(self->mixer_lock_);
  self->mixer_.Render(reinterpret_cast<int16_t*>(stream), length / 2, now_us);
}

SDL_AudioDeviceID AudioOutput::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;  // about 10 ms: a click sounds when it is made
  wanted.callback = Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // SDL's audio thread, made here, has the opener's signals blocked.
  SDL_AudioDeviceID device =
      sdl::OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                           SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) return 0;
  // Still paused: the callback does not run yet.
  {
    std::lock_guard lock(mixer_lock_);
    mixer_.Configure(obtained.freq, obtained.samples);
  }
  last_render_us_.store(clock_.NowUs(), std::memory_order_relaxed);
  sdl::PauseAudioDevice(device, 0);
  return device;
}

void AudioOutput::RunOpener() {
  SDL_AudioDeviceID first = 0;
  if (sdl::InitSubSystem(SDL_INIT_AUDIO) == 0) {
    first = OpenDevice();
    if (first == 0) sdl::QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::unique_lock lock(opener_lock_);
  opening_ = false;
  device_ = first;
  start_done_ = true;
  start_found_ = first != 0;
  close_wanted_ = answered_none_;
  opener_wake_.notify_all();
  while (first != 0) {
    opener_wake_.wait(lock, [this] { return open_wanted_ || close_wanted_ || opener_ends_; });
    if (close_wanted_ || opener_ends_) {
      close_wanted_ = false;
      SDL_AudioDeviceID device = device_;
      device_ = 0;
      if (device != 0) {
        lock.unlock();
        sdl::CloseAudioDevice(device);
        lock.lock();
      }
      if (opener_ends_) break;
      continue;
    }
    open_wanted_ = false;
    if (device_ != 0) continue;
    opening_ = true;
    lock.unlock();
    SDL_AudioDeviceID device = OpenDevice();
    lock.lock();
    opening_ = false;
    device_ = device;
  }
  opener_ended_ = true;
  opener_wake_.notify_all();
  lock.unlock();
  // SDL's state for this thread (its error text), which SDL frees only for
  // the threads it makes itself.
  sdl::TLSCleanup();
}

OpenerView AudioOutput::Opener() {
  OpenerView view;
  {
    std::lock_guard lock(opener_lock_);
    // An opener that has ended (its first open found nothing) opens none.
    view.opening = (opening_ || open_wanted_) && !opener_ended_;
    view.opening_since_us = opening_since_us_;
  }
  view.last_buffer_us = last_render_us_.load(std::memory_order_relaxed);
  return view;
}

void AudioOutput::RestWhenSilent() {
  uint64_t now_us = clock_.NowUs();
  if (!state_.RestDue(now_us)) return;
  OpenerView opener = Opener();
  RestStep step = RestStep::Keep;
  {
    std::lock_guard lock(mixer_lock_);
    step = state_.CheckRest(now_us, mixer_, opener);
  }
  if (step == RestStep::Keep) return;
  {
    std::lock_guard lock(opener_lock_);
    close_wanted_ = true;
    open_wanted_ = false;
  }
  opener_wake_.notify_all();
}

bool AudioOutput::Awake() {
  bool wake = false;
  if (!state_.Sound(clock_.NowUs(), wake)) return false;
  if (wake) {
    {
      std::lock_guard lock(opener_lock_);
      if (!open_wanted_ && !opening_) opening_since_us_ = clock_.NowUs();
      open_wanted_ = true;
    }
    opener_wake_.notify_all();
  }
  return true;
}

void AudioOutput::SpeakerTone(uint16_t hz, uint64_t time_us) {
  // A rested output is silent: stopping a tone there needs no waking.
  if (hz == 0 && !state_.StopNeedsOutput()) return;
  if (!Awake()) return;
  std::lock_guard lock(mixer_lock_);
  mixer_.QueueTone(hz, time_us);
}

void AudioOutput::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (!Awake()) return;
  std::lock_guard lock(mixer_lock_);
  mixer_.StartSamples(samples, count, rate_hz);
}

bool AudioOutput::SamplesPlaying() {
  std::lock_guard lock(mixer_lock_);
  return mixer_.SamplesPlaying();
}

bool AudioOutput::EndOpener() {
  if (!opener_.joinable()) return true;
  std::unique_lock lock(opener_lock_);
  opener_ends_ = true;
  opener_wake_.notify_all();
  // The opener's SDL calls wait for the server as long as it does; one that
  // has not ended by then is not waited for.
  bool ended = opener_wake_.wait_for(lock, std::chrono::microseconds(kOpenerEndWaitUs),
                                     [this] { return opener_ended_; });
  lock.unlock();
  if (ended) {
    opener_.join();
  } else {
    opener_.detach();
    abandoned_ = true;
  }
  return ended;
}

bool AudioOutput::Close() {
  if (state_.Available()) {
    // The quit clip is heard to its end, but an output that cannot play it
    // keeps nobody.
    uint64_t deadline = clock_.NowUs() + kCloseClipWaitUs;
    while (state_.Awake() && SamplesPlaying() && clock_.NowUs() < deadline && !InterruptPending() &&
           ClipCanStillSound(Opener(), clock_.NowUs())) {
      InterruptibleSleep(10'000);
    }
  }
  state_.Ended();
  return EndOpener();
}

}  // namespace hosts::desktop
