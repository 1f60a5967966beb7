// The sound driver against a recording port bus: every access it makes, in
// order, with the virtual time at which it came.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "sound/blaster.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"

using testing_host::ScriptedHost;

namespace {

struct Access {
  bool out;
  uint16_t port;
  uint8_t value;
  uint64_t time_us;
  bool operator==(const Access& o) const {
    return out == o.out && port == o.port && value == o.value;
  }
};

// Bus values that test only bit 7: the other bits are the opposite.
constexpr uint8_t kBit7Set = 0x80;
constexpr uint8_t kBit7Clear = 0x7F;

// A card as the test wants it: fixed reset answers, and a write status that
// shows busy for the first busy_reads reads after each data byte (and at the
// start), or for ever.
class RecordingBus : public platform::PortHook {
 public:
  explicit RecordingBus(ScriptedHost& host) : host_(host) {}

  uint8_t read_status = kBit7Set;
  uint8_t read_data = 0xAA;
  int busy_reads = 0;
  bool always_busy = false;
  std::vector<Access> log;

  uint8_t In(uint16_t port) override {
    uint8_t value = 0xFF;
    if (port >= 0x200) {
      switch (port & 0x0F) {
        case 0x0A:
          value = read_data;
          break;
        case 0x0C:
          value = always_busy || busy_so_far_ < busy_reads ? kBit7Set : kBit7Clear;
          ++busy_so_far_;
          break;
        case 0x0E:
          value = read_status;
          break;
      }
    }
    log.push_back(Access{false, port, value, host_.NowUs()});
    return value;
  }
  void Out(uint16_t port, uint8_t value) override {
    if (port >= 0x200 && (port & 0x0F) == 0x0C) busy_so_far_ = 0;
    log.push_back(Access{true, port, value, host_.NowUs()});
  }

  std::vector<uint8_t> WritesTo(uint16_t port) const {
    std::vector<uint8_t> bytes;
    for (const Access& a : log) {
      if (a.out && a.port == port) bytes.push_back(a.value);
    }
    return bytes;
  }
  int ReadsOf(uint16_t port) const {
    int n = 0;
    for (const Access& a : log) n += !a.out && a.port == port;
    return n;
  }
  std::vector<Access> DmaWrites() const {
    std::vector<Access> writes;
    for (const Access& a : log) {
      if (a.out && a.port < 0x100) writes.push_back(a);
    }
    return writes;
  }

 private:
  ScriptedHost& host_;
  int busy_so_far_ = 0;
};

void PrintTo(const Access& a, std::ostream* os) {
  *os << (a.out ? "out " : "in ") << std::hex << a.port << " " << int{a.value};
}

Access Out(uint16_t port, uint8_t value) {
  return Access{true, port, value, 0};
}
Access In(uint16_t port, uint8_t value) {
  return Access{false, port, value, 0};
}

class Blaster : public testing_host::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    platform::SetPortHook(&bus);
  }

  // The program's order: a reset first, then the transfer; only the
  // transfer's accesses are kept.
  void PlayAfterReset(FarPtr buffer, uint16_t count, uint16_t rate) {
    ResetDSP(2);
    bus.log.clear();
    PlayBack(buffer, count, rate);
  }

  RecordingBus bus{host};
};

const FarPtr kExampleBuffer{0x1234, 0x5678};
const std::vector<uint8_t> kExampleDspBytes = {0xD1, 0x40, 0xA6, 0x14, 0x9E, 0x02};

}  // namespace

TEST_F(Blaster, PortNumbersFollowTheBaseIndex) {
  struct Case {
    uint16_t base_index;
    uint16_t reset, read_data, write_data, write_status, read_status;
  };
  const Case cases[] = {{2, 0x226, 0x22A, 0x22C, 0x22C, 0x22E},
                        {1, 0x216, 0x21A, 0x21C, 0x21C, 0x21E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_index);
    bus.log.clear();
    ResetDSP(c.base_index);
    EXPECT_EQ(ResetPort, c.reset);
    EXPECT_EQ(ReadDataPort, c.read_data);
    EXPECT_EQ(WriteDataPort, c.write_data);
    EXPECT_EQ(WriteStatusPort, c.write_status);
    EXPECT_EQ(ReadStatusPort, c.read_status);
    std::vector<Access> expected = {Out(c.reset, 1), Out(c.reset, 0), In(c.read_status, kBit7Set),
                                    In(c.read_data, 0xAA)};
    EXPECT_EQ(bus.log, expected);
  }
}

TEST_F(Blaster, ResetAnswersOnlyWithBit7AndAA) {
  struct Case {
    uint8_t status, data;
    bool answer, data_read;
  };
  const Case cases[] = {{kBit7Set, 0xAA, true, true},     {0xFF, 0xAA, true, true},
                        {kBit7Set, 0xAB, false, true},    {0xFF, 0xFF, false, true},
                        {kBit7Clear, 0xAA, false, false}, {0x00, 0xAA, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int{c.status} << " data " << int{c.data});
    bus.log.clear();
    bus.read_status = c.status;
    bus.read_data = c.data;
    EXPECT_EQ(ResetDSP(2), c.answer);
    std::vector<Access> expected = {Out(0x226, 1), Out(0x226, 0), In(0x22E, c.status)};
    if (c.data_read) expected.push_back(In(0x22A, c.data));
    EXPECT_EQ(bus.log, expected);
  }
}

TEST_F(Blaster, ResetWaitsTenMillisecondsAfterEachWrite) {
  ResetDSP(2);
  ASSERT_EQ(bus.WritesTo(0x226), (std::vector<uint8_t>{1, 0}));
  ASSERT_GE(bus.log.size(), 3u);
  EXPECT_GE(bus.log[1].time_us - bus.log[0].time_us, 10000u);
  EXPECT_GE(bus.log[2].time_us - bus.log[1].time_us, 10000u);
}

TEST_F(Blaster, PlayBackProgramsChannel1AndTheDsp) {
  bus.busy_reads = 2;  // the card takes each byte only at the third look
  PlayAfterReset(kExampleBuffer, 671, 11025);

  std::vector<Access> expected_dma = {Out(0x0A, 0x05), Out(0x0C, 0x00), Out(0x0B, 0x49),
                                      Out(0x02, 0xB8), Out(0x02, 0x79), Out(0x83, 0x01),
                                      Out(0x03, 0x9E), Out(0x03, 0x02), Out(0x0A, 0x01)};
  EXPECT_EQ(bus.DmaWrites(), expected_dma);
  EXPECT_EQ(bus.WritesTo(0x22C), kExampleDspBytes);

  bool first_write = true;
  for (size_t i = 0; i < bus.log.size(); ++i) {
    const Access& a = bus.log[i];
    if (a.port >= 0x100) {
      EXPECT_EQ(a.port, 0x22C) << "only the write port of the DSP";
    }
    if (!a.out) continue;
    if (first_write) {
      EXPECT_EQ(a, Out(0x22C, 0xD1)) << "the speaker is on before the DMA controller is touched";
      first_write = false;
    }
    if (a.port == 0x22C) {
      // Looked at the status until it showed ready, and wrote right after.
      ASSERT_GE(i, 3u);
      EXPECT_EQ(bus.log[i - 1], In(0x22C, kBit7Clear)) << "byte " << int{a.value};
      EXPECT_EQ(bus.log[i - 2], In(0x22C, kBit7Set)) << "byte " << int{a.value};
      EXPECT_EQ(bus.log[i - 3], In(0x22C, kBit7Set)) << "byte " << int{a.value};
    }
  }
}

// The address register takes the low 16 bits of segment * 16 + offset, the
// page register bits 16 to 19: the offset carries into the page wherever the
// sum crosses a 64 KB block.
TEST_F(Blaster, AddressAndPageOfThePhysicalAddress) {
  struct Case {
    FarPtr buffer;
    uint16_t address;
    uint8_t page;
  };
  const Case cases[] =
      {
          {{0x1234, 0x5678}, 0x79B8, 1},
          {{0x1FFF, 0x0010}, 0x0000, 2},  // 1FFF0 + 10: the offset carries
          {{0x1FFF, 0x000F}, 0xFFFF, 1},  // the last byte below that boundary
          {{0x2000, 0x0000}, 0x0000, 2},
          {{0x1000, 0xFFFF}, 0xFFFF, 1},
          {{0x0FFF, 0x0010}, 0x0000, 1},
          {{0x0000, 0xFFFF}, 0xFFFF, 0},
          {{0x0800, 0x8000}, 0x0000, 1},  // half from the segment, half from the offset
          {{0xF000, 0xFFFF}, 0xFFFF, 15},
          {{0xFFFF, 0x0010}, 0x0000, 0},  // past 1 MB the address wraps, as on the 8086
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.buffer.segment << ":" << c.buffer.offset);
    PlayAfterReset(c.buffer, 671, 11025);
    EXPECT_EQ(bus.WritesTo(0x02), (std::vector<uint8_t>{static_cast<uint8_t>(c.address & 0xFF),
                                                        static_cast<uint8_t>(c.address >> 8)}));
    EXPECT_EQ(bus.WritesTo(0x83), (std::vector<uint8_t>{c.page}));
  }
}

TEST_F(Blaster, CountOneSendsLengthZero) {
  PlayAfterReset(kExampleBuffer, 1, 11025);
  EXPECT_EQ(bus.WritesTo(0x03), (std::vector<uint8_t>{0x00, 0x00}));
  EXPECT_EQ(bus.WritesTo(0x22C), (std::vector<uint8_t>{0xD1, 0x40, 0xA6, 0x14, 0x00, 0x00}));
}

TEST_F(Blaster, TimeConstants) {
  const std::pair<uint16_t, uint8_t> cases[] = {{11025, 166}, {65535, 241}, {22050, 211},
                                                {8000, 131},  {3907, 1},    {3906, 0}};
  for (auto [rate, time_constant] : cases) {
    PlayAfterReset(kExampleBuffer, 671, rate);
    std::vector<uint8_t> dsp = bus.WritesTo(0x22C);
    ASSERT_EQ(dsp.size(), 6u);
    EXPECT_EQ(dsp[2], time_constant) << "rate " << rate;
  }
}

TEST_F(Blaster, SilentCardCostsEachByteABoundedWait) {
  bus.always_busy = true;
  PlayAfterReset(kExampleBuffer, 671, 11025);
  EXPECT_TRUE(bus.WritesTo(0x22C).empty());
  EXPECT_EQ(bus.DmaWrites().size(), 9u) << "play goes on";
  int reads = bus.ReadsOf(0x22C);
  ASSERT_EQ(reads % 6, 0);
  int limit = reads / 6;
  // About 10 ms of port reads at a microsecond each.
  EXPECT_GE(limit, 5000);
  EXPECT_LE(limit, 50000);

  // A card that answers at the last look still gets every byte. One that
  // answers a look later loses every other byte: a dropped byte's wait uses
  // up the card's busy spell, so the next byte finds it ready.
  bus.always_busy = false;
  bus.busy_reads = limit - 1;
  PlayAfterReset(kExampleBuffer, 671, 11025);
  EXPECT_EQ(bus.WritesTo(0x22C), kExampleDspBytes);
  bus.busy_reads = limit;
  PlayAfterReset(kExampleBuffer, 671, 11025);
  EXPECT_EQ(bus.WritesTo(0x22C), (std::vector<uint8_t>{0x40, 0x14, 0x02}));
}
