// Streams of input for whole games on the scripted host: random ones, drawn
// as a player's pointer and keys would go, and ones decoded from any bytes,
// for a fuzzer to steer. Both end where the caller says; AddEnding then
// brings any game to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "support/scripted_host.h"

namespace testing_host {

// A player at random: window events as a hand makes them, mostly on the
// board, often on the push buttons and the About box's OK button: pointer
// moves, presses and releases of every button, clicks, keys other than
// Escape, focus losses, and, when asked, the window's close button. The
// pointer keeps off the quit button, so that the game goes on for as long as
// the events do (a press anywhere counts as the quit button's while its loop
// runs, as the loop tests where the pointer is only after it has looked at
// the button).
class RandomPlayer {
 public:
  RandomPlayer(uint32_t seed, bool with_close);
  // Adds count events after the last one added (the first at 50 ms).
  void AddEvents(ScriptedHost& host, int count);
  uint64_t time_ms() const { return time_ms_; }
  // Whether a close came, and when the first did.
  bool closed() const { return closed_; }
  uint64_t first_close_ms() const { return first_close_ms_; }

 private:
  int Pick(int low, int high);
  std::mt19937 random_;
  bool with_close_;
  bool closed_ = false;
  uint64_t first_close_ms_ = 0;
  uint64_t time_ms_ = 50;
};

// Adds the events that bytes stand for after time_ms, the time of the last
// one added. Every byte string is a stream: each event is one byte, whose
// low four bits say what comes and whose high four bits how many
// milliseconds after the event before (0 to 1000, in steps), then the
// operands it needs; a stream that stops inside an event ends before it.
//   0, 12-15  pointer move        where (5 bytes: region, x, y)
//   1 / 2     left press / release  where
//   3         click: move, press and release at one instant  where
//   4         right or middle press or release  which (bit 0 release, bit 1
//             middle), where
//   5         window key          character code, scan code
//   6         focus lost
//   7         the window's close button
//   8         Ctrl-C
//   9         a byte on standard input  the byte
//   10        end of standard input
//   11        a pause             milliseconds (2 bytes, little-endian)
// A position is a region (byte mod 4: the board, the side panel's buttons,
// the OK button, anywhere) and x and y inside it (2 bytes each, little-endian,
// modulo the region's width and height).
void AddDecodedEvents(ScriptedHost& host, const uint8_t* bytes, size_t size, uint64_t& time_ms);

// Ends whatever the events before left, after time_ms: lets go of the left
// button, closes the About box, leaves every push button and presses Escape;
// rounds times over, in case the box opened again or the keyboard buffer was
// full. Gives the time of the last Escape.
uint64_t AddEnding(ScriptedHost& host, uint64_t time_ms, int rounds = 1);

}  // namespace testing_host
