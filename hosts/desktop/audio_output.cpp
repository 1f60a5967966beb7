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

}  // namespace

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
  self->mixer_.Render(reinterpret_cast<int16_t*>(stream), length / 2, self->clock_.NowUs());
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
  mixer_.Configure(obtained.freq, obtained.samples);
  sdl::PauseAudioDevice(device, 0);
  return device;
}

bool AudioOutput::RestDue(uint64_t now_us) const {
  return device_ != 0 && now_us - last_sound_us_ >= kRestAfterUs;
}

uint64_t AudioOutput::RestWaitUs(uint64_t now_us) const {
  if (device_ == 0) return UINT64_MAX;
  uint64_t rest_at = last_sound_us_ + kRestAfterUs;
  // Due but still sounding: look again a little later.
  return rest_at > now_us ? rest_at - now_us : kRestRetryUs;
}

void AudioOutput::RestWhenSilent() {
  if (!RestDue(clock_.NowUs())) return;
  sdl::LockAudioDevice(device_);
  bool silent = mixer_.Silent();
  sdl::UnlockAudioDevice(device_);
  if (!silent) return;
  sdl::CloseAudioDevice(device_);
  device_ = 0;
}

bool AudioOutput::Awake() {
  if (!available_) return false;
  last_sound_us_ = clock_.NowUs();
  if (device_ == 0) device_ = OpenDevice();
  return device_ != 0;
}

void AudioOutput::SpeakerTone(uint16_t hz, uint64_t time_us) {
  // A rested output is silent: stopping a tone there needs no waking.
  if (hz == 0 && device_ == 0) return;
  bool resting = device_ == 0;
  if (!Awake()) return;
  // Opening the output took its time before the program's delay for the
  // tone began: the tone starts once the output is open, so that it lasts
  // that delay rather than the opening too.
  if (resting) time_us = clock_.NowUs();
  sdl::LockAudioDevice(device_);
  mixer_.QueueTone(hz, time_us);
  sdl::UnlockAudioDevice(device_);
}

void AudioOutput::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (!Awake()) return;
  sdl::LockAudioDevice(device_);
  mixer_.StartSamples(samples, count, rate_hz);
  sdl::UnlockAudioDevice(device_);
}

bool AudioOutput::SamplesPlaying() {
  if (device_ == 0) return false;
  sdl::LockAudioDevice(device_);
  bool playing = mixer_.SamplesPlaying();
  sdl::UnlockAudioDevice(device_);
  return playing;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  // The quit clip is heard to its end, but a stuck device keeps nobody.
  uint64_t deadline = clock_.NowUs() + kCloseClipWaitUs;
  while (SamplesPlaying() && clock_.NowUs() < deadline && !InterruptPending()) {
    InterruptibleSleep(10'000);
  }
  sdl::CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace hosts::desktop
