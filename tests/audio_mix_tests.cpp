#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/audio_mix.h"

using hosts::common::AudioMixer;

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;  // 10.67 ms: the latency
constexpr uint64_t kLatencyUs = 10'666;

// A mixer as the host opens it; big, so not on the stack.
std::unique_ptr<AudioMixer> NewMixer() {
  auto mixer = std::make_unique<AudioMixer>();
  mixer->Configure(kRate, kBuffer);
  return mixer;
}

// Renders buffers as the sound thread does, one every buffer's length of
// host time from first_us, and gives all the samples.
std::vector<int16_t> RenderBuffers(AudioMixer& mixer, int buffers, uint64_t first_us,
                                   uint64_t gap_us = kLatencyUs) {
  std::vector<int16_t> out(static_cast<size_t>(buffers) * kBuffer, 12345);
  for (int i = 0; i < buffers; ++i) mixer.Render(&out[i * kBuffer], kBuffer, first_us + i * gap_us);
  return out;
}

struct Span {
  int first = -1, last = -1, sounding = 0;
};

Span SoundingSpan(const std::vector<int16_t>& samples) {
  Span span;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    if (samples[i] == 0) continue;
    if (span.first < 0) span.first = i;
    span.last = i;
    ++span.sounding;
  }
  return span;
}

TEST(AudioMix, LatencyIsOneBuffer) {
  EXPECT_EQ(NewMixer()->LatencyUs(), kLatencyUs);
}

// A 10 ms click, shorter than a buffer, sounds whole (480 samples) and as a
// square wave of the speaker's amplitude, wherever it falls: before the
// buffer that plays it, across two buffers, or already past when the sound
// thread comes (a late callback).
TEST(AudioMix, ShortToneSoundsWhole) {
  struct Case {
    const char* what;
    uint64_t tone_us;    // host time of the tone's start
    uint64_t render_us;  // host time of the first callback after it
    int first_sample;    // where it should begin, -1: anywhere
  } cases[] = {
      {"just before a callback", 100'000, 100'000, kBuffer},
      {"in the middle", 100'000, 95'000, -1},
      {"across two buffers", 100'000, 99'000, -1},
      {"late by a buffer and a half", 100'000, 126'000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mixer = NewMixer();
    // The stream runs before the tone comes, so the clocks are paired.
    RenderBuffers(*mixer, 1, c.render_us - kLatencyUs);
    mixer->QueueTone(3000, c.tone_us);
    mixer->QueueTone(0, c.tone_us + 10'000);
    std::vector<int16_t> out = RenderBuffers(*mixer, 4, c.render_us);
    Span span = SoundingSpan(out);
    EXPECT_NEAR(span.last - span.first + 1, 480, 1);
    EXPECT_EQ(span.sounding, span.last - span.first + 1);
    if (c.first_sample >= 0) {
      EXPECT_NEAR(span.first, c.first_sample, 1);
    }
    for (int i = span.first; i <= span.last; ++i) {
      ASSERT_EQ(std::abs(out[i]), AudioMixer::kSpeakerAmplitude);
    }
    // 3000 Hz for 10 ms: 30 periods, 60 changes of sign.
    int changes = 0;
    for (int i = span.first + 1; i <= span.last; ++i) changes += (out[i] > 0) != (out[i - 1] > 0);
    EXPECT_NEAR(changes, 59, 1);
  }
}

// Tones keep their spacing: two clicks 50 ms apart sound 2400 samples apart.
TEST(AudioMix, TonesKeepTheirSpacing) {
  auto mixer = NewMixer();
  RenderBuffers(*mixer, 1, 0);
  for (uint64_t start : {20'000u, 70'000u}) {
    mixer->QueueTone(3000, start);
    mixer->QueueTone(0, start + 10'000);
  }
  std::vector<int16_t> out = RenderBuffers(*mixer, 12, kLatencyUs);
  std::vector<int> starts;
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    if (out[i] != 0 && (i == 0 || out[i - 1] == 0)) starts.push_back(i);
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[1] - starts[0], 2400, 1);
}

// The click that wakes a rested output: the tone is queued while the output
// opens, and its end 10 ms later, as the program's Delay ends. A new output
// often asks for several buffers at once, ahead of time; the tone must not
// start in those, where its end is not known yet and it would sound on, but
// in the first buffer asked for on time, whole. One queued so long ago that
// it is over is dropped rather than sounded late.
TEST(AudioMix, ToneWakingTheOutputSoundsWholeOrNotAtAll) {
  struct Case {
    const char* what;
    uint64_t open_us;  // the first callback, 100 ms being the tone's start
    int burst;         // buffers asked for at once then
    int sounding;      // samples of the tone heard
  } cases[] = {
      {"opened at once, one buffer", 101'000, 1, 480},
      {"opened at once, three buffers", 101'000, 3, 480},
      {"opened after the tone's end, two buffers", 140'000, 2, 480},
      {"opened three seconds later", 3'100'000, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mixer = NewMixer();
    mixer->QueueTone(3000, 100'000);
    bool ended = false;
    std::vector<int16_t> out;
    auto render = [&](uint64_t now_us) {
      if (!ended && now_us >= 110'000) {
        mixer->QueueTone(0, 110'000);
        ended = true;
      }
      std::vector<int16_t> buffer(kBuffer, 12345);
      mixer->Render(buffer.data(), kBuffer, now_us);
      out.insert(out.end(), buffer.begin(), buffer.end());
    };
    for (int i = 0; i < c.burst; ++i) render(c.open_us + static_cast<uint64_t>(i) * 100);
    // Then one buffer each time one has played.
    for (int i = 1; i <= 8; ++i) render(c.open_us + static_cast<uint64_t>(i) * kLatencyUs);
    Span span = SoundingSpan(out);
    EXPECT_EQ(span.sounding, c.sounding);
    if (c.sounding > 0) {
      EXPECT_EQ(span.last - span.first + 1, c.sounding);
    }
    EXPECT_TRUE(mixer->Silent());
  }
}

// A burst of buffers asked for at once while a click sounds (the server
// catching up after a stall) neither stretches the click nor cuts it: its
// stop still comes at its time in a buffer asked for early, and the clock is
// not paired afresh under it. A click that would start in those early
// buffers waits for one asked for on time, and then sounds whole.
TEST(AudioMix, BurstDuringAToneKeepsItsLength) {
  auto mixer = NewMixer();
  RenderBuffers(*mixer, 3, 0);
  mixer->QueueTone(3000, 25'000);  // sample 1711, in the fourth buffer
  mixer->QueueTone(0, 35'000);     // in the fifth, asked for early
  mixer->QueueTone(3000, 37'000);  // in the fifth too
  mixer->QueueTone(0, 47'000);
  std::vector<int16_t> out;
  auto render = [&](uint64_t now_us) {
    std::vector<int16_t> buffer(kBuffer, 12345);
    mixer->Render(buffer.data(), kBuffer, now_us);
    out.insert(out.end(), buffer.begin(), buffer.end());
  };
  render(3 * kLatencyUs);
  render(3 * kLatencyUs + 100);
  render(3 * kLatencyUs + 200);
  for (int i = 4; i < 10; ++i) render(static_cast<uint64_t>(i) * kLatencyUs);
  std::vector<int> lengths;
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    if (out[i] == 0) continue;
    if (i == 0 || out[i - 1] == 0) lengths.push_back(0);
    ++lengths.back();
  }
  EXPECT_EQ(lengths, (std::vector<int>{480, 480}));
  EXPECT_TRUE(mixer->Silent());
}

TEST(AudioMix, SilentWithoutTonesOrSamples) {
  auto mixer = NewMixer();
  std::vector<int16_t> out = RenderBuffers(*mixer, 3, 0);
  EXPECT_EQ(SoundingSpan(out).sounding, 0);
  EXPECT_FALSE(mixer->SamplesPlaying());
}

// More switches than the queue holds: the last one still decides.
TEST(AudioMix, QueueOverflowKeepsTheLastState) {
  auto mixer = NewMixer();
  RenderBuffers(*mixer, 1, 0);
  for (int i = 0; i < 301; ++i) mixer->QueueTone(i % 2 == 0 ? 1000 : 0, 20'000);
  std::vector<int16_t> on = RenderBuffers(*mixer, 4, kLatencyUs);
  EXPECT_NE(on.back(), 0);
  mixer->QueueTone(0, 70'000);
  std::vector<int16_t> off = RenderBuffers(*mixer, 4, 5 * kLatencyUs);
  EXPECT_EQ(off.back(), 0);
}

// Card samples: resampled to the output rate, centred on 128, at the card's
// gain, playing until they run out.
TEST(AudioMix, CardSamplesResampled) {
  struct Case {
    double rate_hz;
    int output_samples;
  } cases[] = {{24000, 200}, {48000, 100}, {11025, 435}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate_hz);
    auto mixer = NewMixer();
    std::vector<uint8_t> clip(100, 255);
    mixer->StartSamples(clip.data(), clip.size(), c.rate_hz);
    EXPECT_TRUE(mixer->SamplesPlaying());
    std::vector<int16_t> out = RenderBuffers(*mixer, 2, 0);
    Span span = SoundingSpan(out);
    EXPECT_EQ(span.first, 0);
    EXPECT_NEAR(span.sounding, c.output_samples, 1);
    EXPECT_EQ(out[0], 127 * AudioMixer::kCardGain);
    EXPECT_FALSE(mixer->SamplesPlaying());
  }
}

TEST(AudioMix, CardSamplesInterpolated) {
  auto mixer = NewMixer();
  const uint8_t clip[] = {128, 228};
  mixer->StartSamples(clip, 2, 24000);
  std::vector<int16_t> out = RenderBuffers(*mixer, 1, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 50 * AudioMixer::kCardGain);
  EXPECT_EQ(out[2], 100 * AudioMixer::kCardGain);
}

TEST(AudioMix, NewSamplesReplaceThePlayingOnes) {
  auto mixer = NewMixer();
  std::vector<uint8_t> long_clip(4000, 0);
  mixer->StartSamples(long_clip.data(), long_clip.size(), 48000);
  RenderBuffers(*mixer, 1, 0);
  std::vector<uint8_t> short_clip(10, 200);
  mixer->StartSamples(short_clip.data(), short_clip.size(), 48000);
  std::vector<int16_t> out = RenderBuffers(*mixer, 1, kLatencyUs);
  Span span = SoundingSpan(out);
  EXPECT_EQ(span.first, 0);
  EXPECT_EQ(span.sounding, 10);
  EXPECT_EQ(out[0], 72 * AudioMixer::kCardGain);
}

// The loudest card sample with the speaker on stays within 16 bits: nothing
// clips.
TEST(AudioMix, LoudestMixFitsWithoutClipping) {
  auto mixer = NewMixer();
  RenderBuffers(*mixer, 1, 0);
  std::vector<uint8_t> loud(2000);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 ? 0 : 255;
  mixer->QueueTone(3000, 0);
  mixer->StartSamples(loud.data(), loud.size(), 48000);
  std::vector<int16_t> out = RenderBuffers(*mixer, 2, kLatencyUs);
  int loudest = 0;
  for (int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_EQ(loudest, 128 * AudioMixer::kCardGain + AudioMixer::kSpeakerAmplitude);
  EXPECT_LT(loudest, 32767);
}

}  // namespace
