// The sound of the PC as one mono stream: the speaker's square wave, placed
// by the host times at which it was switched, and the card's 8-bit samples.
// Knows nothing of SDL; the host calls it under the audio device's lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hosts::common {

class AudioMixer {
 public:
  // The longest card buffer kept: one DMA block of the PC.
  static constexpr size_t kMaxSamples = 65536;
  static constexpr int16_t kSpeakerAmplitude = 6000;
  // Per step of an 8-bit sample away from silence (128).
  static constexpr int16_t kCardGain = 80;
  // The same loudness as fractions of full scale, for a host whose sound is
  // mixed elsewhere (the page's, by the browser): the speaker's square wave
  // and the card's loudest sample.
  static constexpr double kSpeakerLevel = kSpeakerAmplitude / 32768.0;
  static constexpr double kCardLevel = kCardGain * 128 / 32768.0;

  // Output rate and the frames of one buffer; the buffer's length is the
  // fixed latency between a tone's host time and its sound. Again for each
  // output opened: the tones and samples queued before it are kept.
  void Configure(int output_rate, int buffer_frames);
  uint64_t LatencyUs() const { return latency_us_; }

  // The speaker: hz > 0 starts a tone at time_us, hz == 0 stops it.
  void QueueTone(uint16_t hz, uint64_t time_us);
  // The card: 8-bit unsigned mono samples at rate_hz, from the next sample
  // rendered, replacing what was playing. At most kMaxSamples are kept.
  void StartSamples(const uint8_t* samples, size_t count, double rate_hz);
  bool SamplesPlaying() const { return card_position_ < static_cast<double>(card_count_); }
  // No tone sounds or waits to sound, and no card samples are left.
  bool Silent() const { return tone_hz_ == 0 && tone_count_ == 0 && !SamplesPlaying(); }

  // Fills frames mono samples; now_us is the host time of this call.
  void Render(int16_t* out, int frames, uint64_t now_us);

 private:
  struct ToneSwitch {
    uint16_t hz = 0;
    uint64_t time_us = 0;
  };
  static constexpr int kToneSlots = 64;
  // A tone switch found this much later than its time no longer belongs to
  // what it went with (a click to its move).
  static constexpr uint64_t kDropLateUs = 250'000;

  int64_t SamplePosition(uint64_t time_us) const;
  void SetTone(uint16_t hz);
  void Anchor(uint64_t time_us, int64_t sample);

  int rate_ = 48000;
  uint64_t latency_us_ = 0;

  // The pairing of a host time with a sample position of the stream.
  bool anchored_ = false;
  uint64_t anchor_time_us_ = 0;
  int64_t anchor_sample_ = 0;
  int64_t rendered_ = 0;  // samples rendered so far

  ToneSwitch tones_[kToneSlots] = {};
  int tone_head_ = 0;
  int tone_count_ = 0;
  uint16_t tone_hz_ = 0;
  uint32_t phase_ = 0;
  uint32_t phase_step_ = 0;

  uint8_t card_[kMaxSamples] = {};
  size_t card_count_ = 0;
  double card_position_ = 0;
  double card_step_ = 0;
};

}  // namespace hosts::common
