// The journal of a game's input that the page keeps, so that a tab the
// browser discarded finds the game where it was: every input with the time
// it came, played through the program again on the next load. The program
// is deterministic, so the inputs and their times are the whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace hosts::common {

// One input as the journal keeps it: seven numbers, the time since the one
// before (microseconds, at most kLongestGapUs), the kind, the point, the
// button, the PC's character and scan code.
inline constexpr int kJournalFields = 7;
// A longer pause is kept as this long: nothing in the game waits longer.
inline constexpr uint32_t kLongestGapUs = 0x7fffffff;
// Far more than the longest game a player plays (three inputs a move).
inline constexpr size_t kJournalMostEntries = 1000000;

struct JournalEntry {
  uint32_t after_us = 0;
  platform::HostEvent event;
};

enum class JournalReading { Read, Damaged, TooLong };

void EncodeJournalEntry(const JournalEntry& entry, int32_t values[kJournalFields]);

// The entries of count values; Damaged if any is not one the host writes.
JournalReading DecodeJournal(const int32_t* values, size_t count,
                             std::vector<JournalEntry>& entries);

// Which inputs go into the journal: all but the moves of a pointer with no
// button held, of which only the last before another input is kept (the
// game only shows where such a pointer is).
class JournalWriter {
 public:
  // The journal goes on from an input at time_us (the game's start, or the
  // last input played again).
  void StartAt(uint64_t time_us) { last_us_ = time_us; }
  // An input at time_us; the entries to write now, in order, into out.
  int Note(uint64_t time_us, const platform::HostEvent& event, bool button_held,
           JournalEntry out[2]);

 private:
  JournalEntry EntryAt(uint64_t time_us, const platform::HostEvent& event);

  uint64_t last_us_ = 0;
  bool move_pending_ = false;
  platform::HostEvent pending_move_;
  uint64_t pending_move_us_ = 0;
};

}  // namespace hosts::common
