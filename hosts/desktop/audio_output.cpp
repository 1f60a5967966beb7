#include "audio_output.h"

#include "sdl_library.h"
#include "terminal.h"

namespace hosts::desktop {
namespace {

// An open audio output wakes its thread for every buffer, sound or not. After
// this long without a sound it is closed, and opened again for the next one.
constexpr uint64_t kRestAfterUs = 3'000'000;
// A due output still sounding is looked at again after this long.
constexpr uint64_t kRestRetryUs = 100'000;
constexpr uint64_t kCloseClipWaitUs = 1'000'000;
// An open output asks for a buffer every 10 ms or so: one that has asked
// for none this long has stopped (its server gone, or stalled).
constexpr uint64_t kStoppedAfterUs = 500'000;

}  // namespace

AudioOutput::~AudioOutput() {
  if (!opener_.joinable()) return;
  {
    std::lock_guard lock(opener_lock_);
    opener_ends_ = true;
  }
  opener_wake_.notify_all();
  opener_.join();
}

void AudioOutput::StartOnStarterThread(bool sdl_loaded) {
  if (sdl_loaded && sdl::InitSubSystem(SDL_INIT_AUDIO) == 0) {
    started_device_ = OpenDevice();
    if (started_device_ == 0) sdl::QuitSubSystem(SDL_INIT_AUDIO);
  }
  started_.store(true, std::memory_order_release);
  started_.notify_all();
}

void AudioOutput::TakeOverFromStarter() {
  started_.wait(false, std::memory_order_acquire);
  if (taken_over_) return;
  taken_over_ = true;
  device_ = started_device_;
  available_ = device_ != 0;
  awake_ = available_;
  if (available_) {
    SignalsBlockedForNewThreads blocked;
    opener_ = std::thread([this] { RunOpener(); });
  }
}

bool AudioOutput::Available() {
  if (asked_) return available_;
  asked_ = true;
  TakeOverFromStarter();
  last_sound_us_ = clock_.NowUs();
  return available_;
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
  SDL_AudioDeviceID device = 0;
  {
    SignalsBlockedForNewThreads blocked;
    device =
        sdl::OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  }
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
  std::unique_lock lock(opener_lock_);
  for (;;) {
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
      if (opener_ends_) return;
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
}

bool AudioOutput::RestDue(uint64_t now_us) const {
  return awake_ && now_us - last_sound_us_ >= kRestAfterUs;
}

uint64_t AudioOutput::RestWaitUs(uint64_t now_us) const {
  if (!awake_) return UINT64_MAX;
  uint64_t rest_at = last_sound_us_ + kRestAfterUs;
  // Due but still sounding: look again a little later.
  return rest_at > now_us ? rest_at - now_us : kRestRetryUs;
}

void AudioOutput::RestWhenSilent() {
  uint64_t now_us = clock_.NowUs();
  if (!RestDue(now_us)) return;
  bool silent = false;
  {
    std::lock_guard lock(mixer_lock_);
    silent = mixer_.Silent();
  }
  // An output that no longer asks for sound never plays out what waits,
  // which would not belong to the next output either.
  bool stopped = !silent && Stopped(now_us);
  if (!silent && !stopped) return;
  if (stopped) {
    std::lock_guard lock(mixer_lock_);
    static const uint8_t kNoSamples[1] = {128};
    mixer_.StartSamples(kNoSamples, 0, 0);
  }
  {
    std::lock_guard lock(opener_lock_);
    close_wanted_ = true;
    open_wanted_ = false;
  }
  opener_wake_.notify_all();
  awake_ = false;
}

bool AudioOutput::Awake() {
  if (!available_) return false;
  last_sound_us_ = clock_.NowUs();
  if (!awake_) {
    {
      std::lock_guard lock(opener_lock_);
      open_wanted_ = true;
    }
    opener_wake_.notify_all();
    awake_ = true;
  }
  return true;
}

void AudioOutput::SpeakerTone(uint16_t hz, uint64_t time_us) {
  // A rested output is silent: stopping a tone there needs no waking.
  if (hz == 0 && !awake_) return;
  if (!Awake()) return;
  std::lock_guard lock(mixer_lock_);
  mixer_.QueueTone(hz, time_us);
}

void AudioOutput::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (!Awake()) return;
  std::lock_guard lock(mixer_lock_);
  mixer_.StartSamples(samples, count, rate_hz);
}

bool AudioOutput::Stopped(uint64_t now_us) {
  {
    std::lock_guard lock(opener_lock_);
    if (opening_ || open_wanted_) return false;
  }
  return now_us - last_render_us_.load(std::memory_order_relaxed) >= kStoppedAfterUs;
}

bool AudioOutput::SamplesPlaying() {
  std::lock_guard lock(mixer_lock_);
  return mixer_.SamplesPlaying();
}

void AudioOutput::Close() {
  if (!available_) return;
  // The quit clip is heard to its end, but a stuck output keeps nobody.
  uint64_t deadline = clock_.NowUs() + kCloseClipWaitUs;
  while (awake_ && SamplesPlaying() && clock_.NowUs() < deadline && !InterruptPending() &&
         !Stopped(clock_.NowUs())) {
    InterruptibleSleep(10'000);
  }
  awake_ = false;
  if (!opener_.joinable()) return;
  {
    std::lock_guard lock(opener_lock_);
    opener_ends_ = true;
  }
  opener_wake_.notify_all();
  opener_.join();
}

}  // namespace hosts::desktop
