/*
 * Turns input events into rows of seven integers and back, and decides which events deserve an
 * entry. JournalWriter takes its base time from StartAt, then Note gives up to two entries per
 * event, each timed from the one before. EncodeJournalEntry flattens an entry, and DecodeJournal
 * rebuilds the list, accepting a row only once its values pass their range checks.
 */
#include "common/input_journal.h"

#include <algorithm>

#include "platform/screen.h"

namespace hosts::common {

using platform::HostEvent;
using platform::HostEventKind;
using platform::MouseButton;

namespace {

// The kinds of input the page hands over.
bool JournalKind(int32_t kind) {
  switch (static_cast<HostEventKind>(kind)) {
    case HostEventKind::PointerMoved:
    case HostEventKind::ButtonPressed:
    case HostEventKind::ButtonReleased:
    case HostEventKind::Key:
    case HostEventKind::FocusLost:
    case HostEventKind::Break:
      return true;
    default:
      return false;
  }
}

bool InRange(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

}  // namespace

void EncodeJournalEntry(const JournalEntry& entry, int32_t values[kJournalFields]) {
  const HostEvent& e = entry.event;
  // The cap is the largest int32_t, so the cast cannot go negative, which DecodeJournal would
  // reject.
  values[0] = static_cast<int32_t>(std::min(entry.after_us, kLongestGapUs));
  values[1] = static_cast<int32_t>(e.kind);
  values[2] = e.x;
  values[3] = e.y;
  values[4] = static_cast<int32_t>(e.button);
  values[5] = e.char_code;
  values[6] = e.scan_code;
}

JournalReading DecodeJournal(const int32_t* values, size_t count,
                             std::vector<JournalEntry>& entries) {
  entries.clear();
  // A count of 0 passes both checks and reads as an empty journal.
  if (count % kJournalFields != 0) return JournalReading::Damaged;
  if (count / kJournalFields > kJournalMostEntries) return JournalReading::TooLong;
  entries.reserve(count / kJournalFields);
  for (size_t at = 0; at < count; at += kJournalFields) {
    const int32_t* v = values + at;
    // Checked before the casts below, which would hide bad values: an x of 65536 would narrow to
    // 0.
    if (v[0] < 0 || !JournalKind(v[1]) || !InRange(v[2], 0, platform::kScreenWidth - 1) ||
        !InRange(v[3], 0, platform::kScreenHeight - 1) ||
        !InRange(v[4], static_cast<int32_t>(MouseButton::Left),
                 static_cast<int32_t>(MouseButton::Middle)) ||
        !InRange(v[5], 0, 255) || !InRange(v[6], 0, 255)) {
      // One bad row discards the rows already decoded, so no partial journal is returned.
      entries.clear();
      return JournalReading::Damaged;
    }
    JournalEntry entry;
    entry.after_us = static_cast<uint32_t>(v[0]);
    entry.event.kind = static_cast<HostEventKind>(v[1]);
    entry.event.x = static_cast<int16_t>(v[2]);
    entry.event.y = static_cast<int16_t>(v[3]);
    entry.event.button = static_cast<MouseButton>(v[4]);
    entry.event.char_code = static_cast<uint8_t>(v[5]);
    entry.event.scan_code = static_cast<uint8_t>(v[6]);
    entries.push_back(entry);
  }
  return JournalReading::Read;
}

JournalEntry JournalWriter::EntryAt(uint64_t time_us, const HostEvent& event) {
  JournalEntry entry;
  // A time at or before the last one gives 0 instead of wrapping around.
  uint64_t gap = time_us > last_us_ ? time_us - last_us_ : 0;
  entry.after_us = static_cast<uint32_t>(std::min<uint64_t>(gap, kLongestGapUs));
  entry.event = event;
  // Takes the real time even when the gap was capped, so the next gap is unaffected.
  last_us_ = time_us;
  return entry;
}

int JournalWriter::Note(uint64_t time_us, const HostEvent& event, bool button_held,
                        JournalEntry out[2]) {
  if (event.kind == HostEventKind::PointerMoved && !button_held) {
    move_pending_ = true;
    pending_move_ = event;
    pending_move_us_ = time_us;
    return 0;
  }
  int written = 0;
  // The held move goes first, under its own time. After StartAt(0), moves at 100 and 200 and a key
  // at 250 give two entries, with gaps 200 and 50.
  if (move_pending_) {
    move_pending_ = false;
    out[written++] = EntryAt(pending_move_us_, pending_move_);
  }
  out[written++] = EntryAt(time_us, event);
  return written;
}

}  // namespace hosts::common
