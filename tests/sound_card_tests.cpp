// The emulated sound card and DMA controller behind the ports, and the
// real-mode memory they fetch from.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "sound/blaster.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"

using testing_host::ScriptedHost;

namespace {

// One buffer shared by the tests. Its size is the largest a 64K block holds, so the 65535-byte
// case fits, and each test refills it before playing.
uint8_t samples[65536];

// The pattern shifts by 7 every 256 bytes, so data taken from the wrong page shows up: with seed
// 0, samples[0] is 0 and samples[256] is 7, as 256 * 31 vanishes in a byte.
void FillSamples(uint8_t seed) {
  for (size_t i = 0; i < sizeof samples; ++i) {
    samples[i] = static_cast<uint8_t>(i * 31 + (i >> 8) * 7 + seed);
  }
}

// Copies what the buffer holds now, so it must still hold, or be refilled with, the pattern that
// was played. count may not exceed 65536.
std::vector<uint8_t> First(size_t count) {
  return std::vector<uint8_t>(samples, samples + count);
}

class Card : public testing_host::MachineTest {
 protected:
  // Replaces the host that SetUp powered on, so that a loop's next case starts with no recorded
  // samples.
  void SwitchOn(bool audio) {
    host = ScriptedHost{};
    host.audio_available = audio;
    testing_host::PowerOn(host);
  }
};

// A transfer programmed port by port, with one thing changed at a time.
struct Programming {
  const char* what;
  uint8_t mask = 0x01;  // unmask channel 1
  uint8_t mode = 0x49;  // single, increment, memory to the card, channel 1
  // Both lengths are programmed as the byte count less one: 99 means 100 bytes.
  uint16_t dma_length = 99;
  uint16_t dsp_length = 99;
  bool speaker_on = true;
  size_t expected_bytes = 100;
};

// The channel is set up completely before the DSP command, because the transfer starts as soon as
// the command's last length byte arrives.
void Program(const Programming& p, FarPtr buffer) {
  uint32_t physical = buffer.segment * 16u + buffer.offset;
  if (p.speaker_on) PortOut(0x22C, 0xD1);
  // Bit 2 masks the channel named in the low two bits, here 1, while its registers change.
  PortOut(0x0A, 0x05);
  // Resets the byte flip-flop, so that the address and count writes below are taken low byte
  // first.
  PortOut(0x0C, 0x00);
  PortOut(0x0B, p.mode);
  PortOut(0x02, static_cast<uint8_t>(physical));
  PortOut(0x02, static_cast<uint8_t>(physical >> 8));
  // The page holds the bits above the 16-bit address, which is why a buffer must lie within one
  // 64K block.
  PortOut(0x83, static_cast<uint8_t>(physical >> 16));
  PortOut(0x03, static_cast<uint8_t>(p.dma_length));
  PortOut(0x03, static_cast<uint8_t>(p.dma_length >> 8));
  PortOut(0x0A, p.mask);
  PortOut(0x22C, 0x40);
  // The time constant is 256 less the microseconds per sample: 256 - 166 = 90, about 11111 Hz.
  PortOut(0x22C, 166);
  PortOut(0x22C, 0x14);
  PortOut(0x22C, static_cast<uint8_t>(p.dsp_length));
  PortOut(0x22C, static_cast<uint8_t>(p.dsp_length >> 8));
}

}  // namespace

TEST_F(Card, ResetAnswersOnlyWhenTheHostHasAnAudioOutput) {
  for (bool audio : {true, false}) {
    SCOPED_TRACE(audio ? "audio" : "no audio");
    SwitchOn(audio);
    EXPECT_EQ(ResetDSP(2), audio);
    EXPECT_EQ(host.audio_open, audio);
    EXPECT_FALSE(ResetDSP(1)) << "nothing at 0x210";
  }
}

TEST_F(Card, ResetAnswerIsTakenOnce) {
  PortOut(0x226, 1);
  PortOut(0x226, 0);
  EXPECT_EQ(PortIn(0x22E) & 0x80, 0x80);
  // Reading the answer takes it, which is why the status bit is clear in the next check.
  EXPECT_EQ(PortIn(0x22A), 0xAA);
  EXPECT_EQ(PortIn(0x22E) & 0x80, 0) << "nothing more waits";
  EXPECT_EQ(PortIn(0x22C) & 0x80, 0) << "ready for a command";
}

TEST_F(Card, UnusedPortsFloat) {
  for (uint16_t port : {0x000, 0x002, 0x083, 0x201, 0x224, 0x228, 0x22F, 0x330, 0x388}) {
    PortOut(port, 0x12);
    EXPECT_EQ(PortIn(port), 0xFF) << std::hex << port;
  }
}

TEST_F(Card, TransferPlaysTheBufferAtTheCardsRate) {
  struct Case {
    uint16_t count, rate;
    double expected_rate;
  };
  // The card's period is whole microseconds, rounded down: 1000000 / 11025 is 90.7, so 90 is used
  // and the rate is slightly above the one asked for.
  const Case cases[] = {{671, 11025, 1000000.0 / 90},
                        {1, 22050, 1000000.0 / 45},
                        {4093, 8000, 1000000.0 / 125},
                        {65535, 65535, 1000000.0 / 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " bytes at " << c.rate);
    SwitchOn(true);
    FillSamples(static_cast<uint8_t>(c.count));
    ASSERT_TRUE(ResetDSP(2));
    PlayBack(platform::RealModeAddress(samples, c.count), c.count, c.rate);
    ASSERT_EQ(host.samples.size(), 1u);
    EXPECT_EQ(host.samples[0].samples, First(c.count));
    EXPECT_DOUBLE_EQ(host.samples[0].rate_hz, c.expected_rate);
  }
}

TEST_F(Card, EachTransferFetchesTheBufferAsItStandsThen) {
  FarPtr buffer = platform::RealModeAddress(samples, 671);
  for (uint8_t seed : {1, 2}) {
    FillSamples(seed);
    ResetDSP(2);
    PlayBack(buffer, 671, 11025);
  }
  ASSERT_EQ(host.samples.size(), 2u);
  // Rebuilds the pattern the first transfer saw, since the buffer now holds the second one.
  FillSamples(1);
  EXPECT_EQ(host.samples[0].samples, First(671));
  FillSamples(2);
  EXPECT_EQ(host.samples[1].samples, First(671));
}

TEST_F(Card, TransferNeedsChannel1SetUpForIt) {
  const Programming cases[] = {
      {.what = "as the driver does it"},
      {.what = "channel left masked", .mask = 0x05, .expected_bytes = 0},
      {.what = "channel 2 unmasked instead", .mask = 0x02, .expected_bytes = 0},
      {.what = "memory written, not read", .mode = 0x45, .expected_bytes = 0},
      {.what = "verify transfer", .mode = 0x41, .expected_bytes = 0},
      {.what = "mode for channel 3", .mode = 0x4B, .expected_bytes = 0},
      {.what = "speaker off", .speaker_on = false, .expected_bytes = 0},
      {.what = "channel ends first", .dma_length = 49, .expected_bytes = 50},
      {.what = "DSP ends first", .dsp_length = 9, .expected_bytes = 10},
  };
  for (const Programming& p : cases) {
    SCOPED_TRACE(p.what);
    SwitchOn(true);
    FillSamples(3);
    FarPtr buffer = platform::RealModeAddress(samples, 100);
    ASSERT_TRUE(ResetDSP(2));
    Program(p, buffer);
    if (p.expected_bytes == 0) {
      EXPECT_TRUE(host.samples.empty());
    } else {
      ASSERT_EQ(host.samples.size(), 1u);
      EXPECT_EQ(host.samples[0].samples, First(p.expected_bytes));
    }
  }
}

TEST_F(Card, FinishedChannelMasksItself) {
  FillSamples(4);
  ResetDSP(2);
  PlayBack(platform::RealModeAddress(samples, 671), 671, 11025);
  // The same DSP command again, without programming the channel anew.
  for (uint8_t byte : {0x14, 0x9E, 0x02}) PortOut(0x22C, byte);
  EXPECT_EQ(host.samples.size(), 1u);
}

TEST(RealModeMemory, BuffersNeverCrossA64KBlock) {
  platform::ResetMemory();
  // Together these exceed 64K, so they need several blocks; d fills a whole block and fits only at
  // its very start.
  static uint8_t a[671], b[4093], c[30000], d[65536], e[20000], f[1], g[40000];
  struct Placed {
    const uint8_t* bytes;
    size_t size;
    uint32_t physical;
  };
  std::vector<Placed> placed;
  for (auto [bytes, size] : {std::pair<const uint8_t*, size_t>{a, sizeof a},
                             {b, sizeof b},
                             {c, sizeof c},
                             {d, sizeof d},
                             {e, sizeof e},
                             {f, sizeof f},
                             {g, sizeof g}}) {
    FarPtr p = platform::RealModeAddress(bytes, size);
    uint32_t physical = p.segment * 16u + p.offset;
    SCOPED_TRACE(testing::Message() << size << " bytes at " << std::hex << physical);
    EXPECT_NE(physical, 0u);
    // Checks the last byte, not the end after it: d passes with offset 0, as 0 + 65536 - 1 is
    // 0xFFFF.
    EXPECT_LE((physical & 0xFFFF) + size - 1, 0xFFFFu);
    // The lookup must give back the caller's own bytes, not a copy.
    EXPECT_EQ(platform::PhysicalMemory(physical, size), bytes);
    EXPECT_EQ(platform::PhysicalMemory(physical + static_cast<uint32_t>(size) - 1, 1),
              bytes + size - 1);
    FarPtr again = platform::RealModeAddress(bytes, size);
    EXPECT_EQ(again.segment, p.segment);
    EXPECT_EQ(again.offset, p.offset);
    placed.push_back(Placed{bytes, size, physical});
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      // Ends are exclusive, so buffers that merely touch count as apart.
      bool apart = placed[i].physical + placed[i].size <= placed[j].physical ||
                   placed[j].physical + placed[j].size <= placed[i].physical;
      EXPECT_TRUE(apart) << i << " and " << j << " overlap";
    }
  }
  EXPECT_EQ(platform::PhysicalMemory(0, 1), nullptr);
}
