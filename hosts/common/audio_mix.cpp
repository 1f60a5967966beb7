#include "common/audio_mix.h"

#include <cstring>

namespace hosts::common {

void AudioMixer::Configure(int output_rate, int buffer_frames) {
  rate_ = output_rate > 0 ? output_rate : 48000;
  latency_us_ = static_cast<uint64_t>(buffer_frames) * 1'000'000u / static_cast<uint64_t>(rate_);
  // A new output: what was queued for it waits (the output opens after the
  // sound was made), the stream starts afresh and silent.
  anchored_ = false;
  rendered_ = 0;
  SetTone(0);
}

void AudioMixer::Anchor(uint64_t time_us, int64_t sample) {
  anchored_ = true;
  anchor_time_us_ = time_us;
  anchor_sample_ = sample;
}

int64_t AudioMixer::SamplePosition(uint64_t time_us) const {
  // Signed: an event from before the anchor lies before it.
  int64_t since_anchor_us =
      static_cast<int64_t>(time_us + latency_us_) - static_cast<int64_t>(anchor_time_us_);
  return anchor_sample_ + since_anchor_us * rate_ / 1'000'000;
}

void AudioMixer::SetTone(uint16_t hz) {
  tone_hz_ = hz;
  // Phase in 1/2^32 of a period per sample.
  phase_step_ =
      static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / static_cast<uint64_t>(rate_));
  if (hz == 0) phase_ = 0;
}

void AudioMixer::QueueTone(uint16_t hz, uint64_t time_us) {
  if (tone_count_ == kToneSlots) {
    // Full: the oldest switch takes effect at once, so the last state still holds.
    SetTone(tones_[tone_head_].hz);
    tone_head_ = (tone_head_ + 1) % kToneSlots;
    --tone_count_;
  }
  tones_[(tone_head_ + tone_count_) % kToneSlots] = ToneSwitch{hz, time_us};
  ++tone_count_;
}

void AudioMixer::StartSamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (count > kMaxSamples) count = kMaxSamples;
  std::memcpy(card_, samples, count);
  card_count_ = rate_hz > 0 ? count : 0;
  card_position_ = 0;
  card_step_ = rate_hz / rate_;
}

void AudioMixer::Render(int16_t* out, int frames, uint64_t now_us) {
  bool idle = tone_count_ == 0 && tone_hz_ == 0;
  // A new output fills its first buffers at once, ahead of the clock: a tone
  // started in one of them would sound on past its end, which is not known
  // yet. Until a buffer is asked for on time, a waiting tone waits.
  bool early = !anchored_;
  if (!anchored_) {
    Anchor(now_us, rendered_);
  } else {
    int64_t expected_us =
        static_cast<int64_t>(anchor_time_us_) + (rendered_ - anchor_sample_) * 1'000'000 / rate_;
    int64_t error_us = static_cast<int64_t>(now_us) - expected_us;
    int64_t limit = static_cast<int64_t>(latency_us_);
    // A buffer asked for ahead of the clock (a burst after a stall) holds
    // back a tone's start, as a new output's first buffers do; a sounding
    // tone still stops at its time.
    early = error_us < -limit / 2;
    // The host clock and the sound card's clock drift apart: follow slowly,
    // and start afresh after a jump (a stall, a device change). Not while a
    // tone is under way, which would stretch or cut it.
    if (tone_hz_ == 0) {
      if (early || error_us > limit) {
        Anchor(now_us, rendered_);
      } else if (idle) {
        anchor_time_us_ =
            static_cast<uint64_t>(static_cast<int64_t>(anchor_time_us_) + error_us / 16);
      }
    }
  }

  // Nothing sounds and nothing is due: the usual case while the output is
  // awake between clicks.
  if (idle && !SamplesPlaying()) {
    std::memset(out, 0, static_cast<size_t>(frames) * sizeof *out);
    rendered_ += frames;
    return;
  }

  const int64_t late_limit = static_cast<int64_t>(kDropLateUs) * rate_ / 1'000'000;
  for (int i = 0; i < frames; ++i) {
    int64_t position = rendered_ + i;
    while (tone_count_ > 0 && !(early && tone_hz_ == 0)) {
      const ToneSwitch& next = tones_[tone_head_];
      int64_t at = SamplePosition(next.time_us);
      if (at > position) break;
      if (at < position - late_limit) {
        // Over long ago (the output took that long to open): it takes
        // effect unheard, so such a tone is dropped rather than sounded now.
      } else if (at < position) {
        // Already past when this buffer began: it sounds now, and the
        // switches after it keep their distance from it, so a short tone is
        // late but whole.
        Anchor(next.time_us + latency_us_, position);
      }
      SetTone(next.hz);
      tone_head_ = (tone_head_ + 1) % kToneSlots;
      --tone_count_;
    }

    int32_t mixed = 0;
    if (tone_hz_ != 0) {
      mixed += phase_ < 0x80000000u ? kSpeakerAmplitude : -kSpeakerAmplitude;
      phase_ += phase_step_;
    }
    if (SamplesPlaying()) {
      auto index = static_cast<size_t>(card_position_);
      double fraction = card_position_ - static_cast<double>(index);
      int current = card_[index];
      int following = index + 1 < card_count_ ? card_[index + 1] : current;
      double sample = current + (following - current) * fraction - 128.0;
      mixed += static_cast<int32_t>(sample * kCardGain);
      card_position_ += card_step_;
    }
    if (mixed > 32767) mixed = 32767;
    if (mixed < -32768) mixed = -32768;
    out[i] = static_cast<int16_t>(mixed);
  }
  rendered_ += frames;
}

}  // namespace hosts::common
