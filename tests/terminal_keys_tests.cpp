/*
 * Checks how terminal byte streams become PC key codes. A table test runs each byte string through
 * a helper that owns a new decoder, advances a made-up clock and flattens the resulting keys into
 * integers. A second test drives the decoder directly to pin down when a lone escape is released.
 * Time is passed in as a number, so nothing here sleeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_keys.h"

using platform::DecodeTerminalByte;
using platform::DecodeTerminalTimeout;
using platform::PcKey;
using platform::TerminalKeyDecoder;

namespace {

// Feeds the bytes 1 ms apart, then lets the escape time-out pass; gives the
// keys as the codes ReadKey would return one by one.
std::vector<int> Decode(const std::string& bytes) {
  TerminalKeyDecoder decoder;
  std::vector<int> codes;
  uint64_t now = 1'000'000;
  auto take = [&codes](const PcKey* keys, int n) {
    for (int i = 0; i < n; ++i) {
      codes.push_back(keys[i].char_code);
      // A zero char_code marks an extended key, so its scan code follows: up adds 0, 72, while 'k'
      // adds one number.
      if (keys[i].char_code == 0) codes.push_back(keys[i].scan_code);
    }
  };
  for (char c : bytes) {
    // Room for two keys, since a held escape can come out together with the key after it: "\x1bk"
    // gives 27, then 'k'.
    PcKey keys[2];
    take(keys, DecodeTerminalByte(decoder, static_cast<uint8_t>(c), now, keys));
    now += 1000;
  }
  PcKey keys[2];
  // Without this last step a trailing escape would stay held in the decoder and be missing from
  // the result.
  take(keys, DecodeTerminalTimeout(decoder, now + platform::kEscapeTimeoutUs, keys));
  return codes;
}

struct Case {
  const char* name;
  // A std::string, not a C string, so that a row can hold a zero byte.
  std::string bytes;
  std::vector<int> codes;
};

}  // namespace

TEST(TerminalKeys, DecodesToPcCodes) {
  const Case cases[] = {
      {"plain letters", "kP", {'k', 'P'}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"left in application mode", "\x1bOD", {0, 75}},
      // xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
      {"shift and left", "\x1b[1;2D", {0, 75}},
      {"ctrl and left", "\x1b[1;5D", {0, 115}},
      {"ctrl and left, modifier after O", "\x1bO5D", {0, 115}},
      {"alt and down", "\x1b[1;3B", {0, 160}},
      {"meta and up, as alt", "\x1b[1;9A", {0, 152}},
      {"ctrl, alt and left: alt wins", "\x1b[1;7D", {0, 155}},
      {"ctrl and home, alt and page down", "\x1b[1;5H\x1b[6;3~", {0, 119, 0, 161}},
      {"shift and F1, ctrl and F5, alt and F12",
       "\x1b[1;2P\x1b[15;5~\x1b[24;3~",
       {0, 84, 0, 98, 0, 140}},
      {"home and end", "\x1b[H\x1b[F", {0, 71, 0, 79}},
      {"home and end, tilde form", "\x1b[1~\x1b[4~", {0, 71, 0, 79}},
      {"insert, delete, page up, page down",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {0, 82, 0, 83, 0, 73, 0, 81}},
      {"F1 and F5 and F12", "\x1bOP\x1b[15~\x1b[24~", {0, 59, 0, 63, 0, 134}},
      {"the Linux console's F1 to F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"the Linux console's form with another letter dropped", "\x1b[[Zk", {'k'}},
      {"lone escape", "\x1b", {27}},
      {"escape escape", "\x1b\x1b", {27, 27}},
      {"alt and a letter", "\x1bk", {27, 'k'}},
      {"enter and backspace", "\r\n\x7f", {13, 13, 8}},
      {"ctrl and @, an extended key as on the PC", std::string(1, '\0'), {0, 3}},
      {"unknown sequence dropped", "\x1b[99~p", {'p'}},
      {"bytes of other characters dropped", "\xc3\xa1K", {'K'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(TerminalKeys, EscapeWaitsForTheTimeout) {
  TerminalKeyDecoder decoder;
  PcKey keys[2];
  // The escape arrives at time 0, so the times below equal its age.
  EXPECT_EQ(DecodeTerminalByte(decoder, 27, 0, keys), 0);
  EXPECT_TRUE(platform::DecoderWaiting(decoder));
  EXPECT_EQ(DecodeTerminalTimeout(decoder, platform::kEscapeTimeoutUs - 1, keys), 0);
  // The limit is inclusive: one microsecond earlier gives nothing. ASSERT stops the test here if
  // no key was written to keys[0].
  ASSERT_EQ(DecodeTerminalTimeout(decoder, platform::kEscapeTimeoutUs, keys), 1);
  EXPECT_EQ(keys[0].char_code, 27);
  EXPECT_FALSE(platform::DecoderWaiting(decoder));
}
