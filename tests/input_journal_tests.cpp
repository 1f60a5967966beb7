#include <gtest/gtest.h>

#include <vector>

#include "common/input_journal.h"

using hosts::common::DecodeJournal;
using hosts::common::EncodeJournalEntry;
using hosts::common::JournalEntry;
using hosts::common::JournalReading;
using hosts::common::JournalWriter;
using hosts::common::kJournalFields;
using hosts::common::kJournalMostEntries;
using hosts::common::kLongestGapUs;
using platform::HostEvent;
using platform::HostEventKind;
using platform::MouseButton;

namespace {

HostEvent Pointer(HostEventKind kind, int16_t x, int16_t y) {
  HostEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.button = MouseButton::Left;
  return event;
}

HostEvent Key(uint8_t char_code, uint8_t scan_code) {
  HostEvent event;
  event.kind = HostEventKind::Key;
  event.char_code = char_code;
  event.scan_code = scan_code;
  return event;
}

std::vector<int32_t> Encoded(const std::vector<JournalEntry>& entries) {
  std::vector<int32_t> values;
  for (const JournalEntry& entry : entries) {
    int32_t v[kJournalFields];
    EncodeJournalEntry(entry, v);
    values.insert(values.end(), v, v + kJournalFields);
  }
  return values;
}

}  // namespace

// What the host writes reads back as it was; a pause longer than the journal
// keeps is kept at its longest.
TEST(InputJournal, ReadsWhatItWrote) {
  std::vector<JournalEntry> written(4);
  written[0].after_us = 1500;
  written[0].event = Pointer(HostEventKind::ButtonPressed, 639, 479);
  written[1].after_us = 0;
  written[1].event = Pointer(HostEventKind::ButtonReleased, 0, 0);
  written[1].event.button = MouseButton::Middle;
  written[2].after_us = 0xffffffff;
  written[2].event = Key(0, 0x4b);
  written[3].after_us = 7;
  written[3].event = Key(27, 1);
  std::vector<JournalEntry> read;
  std::vector<int32_t> values = Encoded(written);
  ASSERT_EQ(DecodeJournal(values.data(), values.size(), read), JournalReading::Read);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    uint32_t after = i == 2 ? kLongestGapUs : written[i].after_us;
    EXPECT_EQ(read[i].after_us, after) << i;
    EXPECT_EQ(read[i].event.kind, written[i].event.kind) << i;
    EXPECT_EQ(read[i].event.x, written[i].event.x) << i;
    EXPECT_EQ(read[i].event.y, written[i].event.y) << i;
    EXPECT_EQ(read[i].event.button, written[i].event.button) << i;
    EXPECT_EQ(read[i].event.char_code, written[i].event.char_code) << i;
    EXPECT_EQ(read[i].event.scan_code, written[i].event.scan_code) << i;
  }
}

// Any number the host never writes makes the whole journal damaged, and
// nothing of it is kept.
TEST(InputJournal, RefusesWhatTheHostNeverWrites) {
  JournalEntry good;
  good.event = Pointer(HostEventKind::ButtonPressed, 10, 10);
  const struct {
    int field;
    int32_t value;
  } kFaults[] = {
      {0, -1},                                                 // a time before the last
      {1, static_cast<int32_t>(HostEventKind::TerminalByte)},  // not the page's
      {1, static_cast<int32_t>(HostEventKind::CloseRequested)},
      {1, 99},
      {2, 640},
      {2, -1},
      {3, 480},
      {4, 0},
      {4, 4},
      {5, 256},
      {6, -1},
  };
  for (const auto& fault : kFaults) {
    std::vector<int32_t> values = Encoded({good, good});
    values[kJournalFields + fault.field] = fault.value;
    std::vector<JournalEntry> read;
    EXPECT_EQ(DecodeJournal(values.data(), values.size(), read), JournalReading::Damaged)
        << fault.field << " = " << fault.value;
    EXPECT_TRUE(read.empty());
  }
  std::vector<int32_t> cut = Encoded({good});
  cut.pop_back();
  std::vector<JournalEntry> read;
  EXPECT_EQ(DecodeJournal(cut.data(), cut.size(), read), JournalReading::Damaged);
}

TEST(InputJournal, RefusesMoreThanAnyGame) {
  JournalEntry good;
  good.event = Key('a', 0x1e);
  std::vector<int32_t> values = Encoded({good});
  std::vector<int32_t> longest;
  for (size_t i = 0; i < kJournalMostEntries; ++i)
    longest.insert(longest.end(), values.begin(), values.end());
  std::vector<JournalEntry> read;
  EXPECT_EQ(DecodeJournal(longest.data(), longest.size(), read), JournalReading::Read);
  longest.insert(longest.end(), values.begin(), values.end());
  EXPECT_EQ(DecodeJournal(longest.data(), longest.size(), read), JournalReading::TooLong);
}

// A pointer moving with no button held is kept only where it was last
// before another input, at the time it was there; moves with a button held,
// presses and keys all, each with the time since the one before.
TEST(InputJournal, KeepsTheLastMoveBeforeAnInput) {
  JournalWriter writer;
  writer.StartAt(1000);
  JournalEntry out[2];
  EXPECT_EQ(writer.Note(1100, Pointer(HostEventKind::PointerMoved, 1, 1), false, out), 0);
  EXPECT_EQ(writer.Note(1200, Pointer(HostEventKind::PointerMoved, 2, 2), false, out), 0);
  ASSERT_EQ(writer.Note(1250, Pointer(HostEventKind::ButtonPressed, 2, 2), true, out), 2);
  EXPECT_EQ(out[0].event.kind, HostEventKind::PointerMoved);
  EXPECT_EQ(out[0].event.x, 2);
  EXPECT_EQ(out[0].after_us, 200u);
  EXPECT_EQ(out[1].event.kind, HostEventKind::ButtonPressed);
  EXPECT_EQ(out[1].after_us, 50u);
  ASSERT_EQ(writer.Note(1300, Pointer(HostEventKind::PointerMoved, 3, 3), true, out), 1);
  EXPECT_EQ(out[0].after_us, 50u);
  ASSERT_EQ(writer.Note(1400, Key(13, 0x1c), false, out), 1);
  EXPECT_EQ(out[0].after_us, 100u);
  // Once played again, the journal goes on from its last input.
  writer.StartAt(5000);
  ASSERT_EQ(writer.Note(5600, Key(13, 0x1c), false, out), 1);
  EXPECT_EQ(out[0].after_us, 600u);
}
