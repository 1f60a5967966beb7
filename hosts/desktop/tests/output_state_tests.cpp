// The sound output's state as the game thread keeps it: when the output
// counts as stopped, when it rests, what the next output plays first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "output_state.h"

namespace hosts::desktop {
namespace {

using common::AudioMixer;

constexpr int kRate = 48000;
constexpr int kBuffer = 512;
constexpr uint64_t kBufferUs = 10'666;

std::unique_ptr<AudioMixer> NewMixer() {
  auto mixer = std::make_unique<AudioMixer>();
  mixer->Configure(kRate, kBuffer);
  return mixer;
}

// The samples of `buffers` callbacks, one a buffer's length apart from first_us.
std::vector<int16_t> Render(AudioMixer& mixer, int buffers, uint64_t first_us) {
  std::vector<int16_t> out(static_cast<size_t>(buffers) * kBuffer);
  for (int i = 0; i < buffers; ++i) {
    mixer.Render(&out[static_cast<size_t>(i) * kBuffer], kBuffer, first_us + i * kBufferUs);
  }
  return out;
}

int Sounding(const std::vector<int16_t>& samples) {
  int count = 0;
  for (int16_t sample : samples) count += sample != 0;
  return count;
}

// Stopped: an open output that has asked for no buffer for half a second,
// never one that is being opened, however long ago its last buffer was.
TEST(OutputStateTest, StoppedAfterHalfASecondWithoutABufferAndNeverWhileOpening) {
  struct Case {
    const char* what;
    bool opening;
    uint64_t since_buffer_us;
    bool stopped;
  } cases[] = {
      {"asking as usual", false, 10'000, false},
      {"just short of the bound", false, 499'000, false},
      {"at the bound", false, 500'000, true},
      {"600 ms", false, 600'000, true},
      {"being opened, a buffer 5 s ago", true, 5'000'000, false},
  };
  const uint64_t now_us = 10'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenerView opener{c.opening, 0, now_us - c.since_buffer_us};
    EXPECT_EQ(OutputStopped(opener, now_us), c.stopped);
  }
}

// The quit clip is waited for only while it can be heard: from an output
// that asks for buffers, or one whose open is still young.
TEST(OutputStateTest, QuitClipWaitedForOnlyWhileItCanSound) {
  const uint64_t now_us = 10'000'000;
  struct Case {
    const char* what;
    OpenerView opener;
    bool can_sound;
  } cases[] = {
      {"playing", {false, 0, now_us - 10'000}, true},
      {"stopped", {false, 0, now_us - 600'000}, false},
      {"opening for 100 ms", {true, now_us - 100'000, 0}, true},
      {"opening for 600 ms (a stalled server)", {true, now_us - 600'000, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClipCanStillSound(c.opener, now_us), c.can_sound);
  }
}

TEST(OutputStateTest, RestsThreeSecondsAfterTheLastSoundAndWakesForTheNext) {
  OutputState state;
  auto mixer = NewMixer();
  state.Found(true, 0);
  bool wake = true;
  ASSERT_TRUE(state.Sound(1'000'000, wake));
  EXPECT_FALSE(wake);
  EXPECT_FALSE(state.RestDue(3'999'999));
  EXPECT_EQ(state.RestWaitUs(3'000'000), 1'000'000u);
  OpenerView playing{false, 0, 3'990'000};
  EXPECT_EQ(state.CheckRest(3'999'999, *mixer, playing), RestStep::Keep);
  EXPECT_EQ(state.CheckRest(4'000'000, *mixer, playing), RestStep::Close);
  EXPECT_FALSE(state.Awake());
  EXPECT_EQ(state.RestWaitUs(4'000'000), UINT64_MAX);
  ASSERT_TRUE(state.Sound(5'000'000, wake));
  EXPECT_TRUE(wake);
  EXPECT_TRUE(state.Awake());

  OutputState none;
  none.Found(false, 0);
  EXPECT_FALSE(none.Sound(1'000, wake));
  EXPECT_FALSE(wake);
}

// Due to rest with sound still waiting: kept while that sound can still be
// played (the output asks for buffers, or is being opened), closed with the
// sound dropped once the output has stopped.
TEST(OutputStateTest, SoundWaitingKeepsTheOutputUnlessItStopped) {
  const uint64_t now_us = 4'000'000;
  struct Case {
    const char* what;
    OpenerView opener;
    RestStep step;
  } cases[] = {
      {"playing the clip", {false, 0, now_us - 10'000}, RestStep::Keep},
      {"being opened", {true, now_us - 2'000'000, 0}, RestStep::Keep},
      {"stopped", {false, 0, now_us - 600'000}, RestStep::DropAndClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputState state;
    state.Found(true, 0);
    auto mixer = NewMixer();
    std::vector<uint8_t> clip(100'000, 200);
    mixer->StartSamples(clip.data(), clip.size(), kRate);
    EXPECT_EQ(state.CheckRest(now_us, *mixer, c.opener), c.step);
    EXPECT_EQ(state.Awake(), c.step == RestStep::Keep);
    EXPECT_EQ(mixer->SamplesPlaying(), c.step == RestStep::Keep);
  }
}

// A clip cut off by its server's loss is not heard from the next output: the
// click that opens it sounds alone, 480 samples, not with the clip's rest.
TEST(OutputStateTest, StoppedOutputsSamplesAreNotPlayedOnItsNextOpening) {
  OutputState state;
  state.Found(true, 0);
  auto mixer = NewMixer();
  bool wake = false;
  ASSERT_TRUE(state.Sound(0, wake));
  std::vector<uint8_t> clip(48'000, 200);  // a second of the About box's clip
  mixer->StartSamples(clip.data(), clip.size(), kRate);
  Render(*mixer, 10, 0);  // then the server goes
  ASSERT_TRUE(mixer->SamplesPlaying());
  OpenerView gone{false, 0, 9 * kBufferUs};
  EXPECT_EQ(state.CheckRest(3'000'000, *mixer, gone), RestStep::DropAndClose);

  // The next click opens a new output.
  ASSERT_TRUE(state.Sound(5'000'000, wake));
  EXPECT_TRUE(wake);
  mixer->Configure(kRate, kBuffer);
  mixer->QueueTone(3000, 5'000'000);
  mixer->QueueTone(0, 5'010'000);
  EXPECT_EQ(Sounding(Render(*mixer, 6, 5'001'000)), 480);
}

}  // namespace
}  // namespace hosts::desktop
