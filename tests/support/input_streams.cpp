#include "support/input_streams.h"

#include <string>

#include "platform/host.h"

namespace testing_host {
namespace {

using platform::HostEventKind;
using platform::MouseButton;

struct Region {
  int16_t x1, y1, x2, y2;
};

// Where a player's pointer goes: mostly the board, often the buttons and the
// About box's OK button, sometimes anywhere.
constexpr Region kRegions[] = {
    {10, 10, 369, 449},    // the board
    {415, 345, 575, 455},  // both side-panel buttons and their edges
    {240, 275, 320, 305},  // the OK button of the About box
    {0, 0, 639, 479},      // anywhere
};
constexpr int kRegionCount = sizeof kRegions / sizeof kRegions[0];
// Where the quit button is, as the player knows it.
constexpr Region kQuitButton = {420, 410, 570, 450};

constexpr int16_t kOkX = 280, kOkY = 290;
constexpr int16_t kAwayX = 100, kAwayY = 100;  // on the board, off every button

// The pause before a decoded event, by the high four bits of its first byte:
// mostly events close together, as a hand makes them, sometimes long waits.
constexpr uint16_t kDecodedStepsMs[16] = {0, 0, 0, 0, 1, 1, 2, 3, 5, 8, 13, 21, 50, 100, 200, 1000};

// The event that is only a pause.
constexpr uint8_t kDecodedPause = 11;

// Takes the bytes of one event; fails when the stream ends first.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  bool Byte(uint8_t& value) {
    if (AtEnd()) return false;
    value = bytes_[pos_++];
    return true;
  }
  bool Word(uint16_t& value) {
    uint8_t low = 0, high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    value = static_cast<uint16_t>(low | high << 8);
    return true;
  }
  bool Position(int16_t& x, int16_t& y) {
    uint8_t region = 0;
    uint16_t along = 0, down = 0;
    if (!Byte(region) || !Word(along) || !Word(down)) return false;
    const Region& r = kRegions[region % kRegionCount];
    x = static_cast<int16_t>(r.x1 + along % (r.x2 - r.x1 + 1));
    y = static_cast<int16_t>(r.y1 + down % (r.y2 - r.y1 + 1));
    return true;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

// Adds the event whose first byte is op; false when its operands are missing.
bool AddDecodedEvent(ScriptedHost& host, uint8_t op, ByteReader& in, uint64_t t) {
  int16_t x = 0, y = 0;
  uint8_t a = 0, b = 0;
  switch (op & 0x0F) {
    case 1:
      if (!in.Position(x, y)) return false;
      host.Press(t, x, y);
      return true;
    case 2:
      if (!in.Position(x, y)) return false;
      host.Release(t, x, y);
      return true;
    case 3:
      if (!in.Position(x, y)) return false;
      host.Click(t, x, y);
      return true;
    case 4: {
      if (!in.Byte(a) || !in.Position(x, y)) return false;
      MouseButton button = (a & 2) != 0 ? MouseButton::Middle : MouseButton::Right;
      if ((a & 1) != 0) {
        host.Release(t, x, y, button);
      } else {
        host.Press(t, x, y, button);
      }
      return true;
    }
    case 5:
      if (!in.Byte(a) || !in.Byte(b)) return false;
      host.Key(t, a, b);
      return true;
    case 6:
      host.Simple(t, HostEventKind::FocusLost);
      return true;
    case 7:
      host.Simple(t, HostEventKind::CloseRequested);
      return true;
    case 8:
      host.Simple(t, HostEventKind::Break);
      return true;
    case 9:
      if (!in.Byte(a)) return false;
      host.TerminalBytes(t, std::string(1, static_cast<char>(a)));
      return true;
    case 10:
      host.TerminalEnd(t);
      return true;
    default:
      if (!in.Position(x, y)) return false;
      host.MoveTo(t, x, y);
      return true;
  }
}

}  // namespace

RandomPlayer::RandomPlayer(uint32_t seed, bool with_close)
    : random_(seed), with_close_(with_close) {}

int RandomPlayer::Pick(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

void RandomPlayer::AddEvents(ScriptedHost& host, int count) {
  uint64_t& t = time_ms_;
  for (int i = 0; i < count; ++i) {
    t += static_cast<uint64_t>(Pick(0, 3) == 0 ? Pick(0, 200) : Pick(0, 5));
    const Region& r = kRegions[Pick(0, kRegionCount - 1)];
    auto x = static_cast<int16_t>(Pick(r.x1, r.x2));
    auto y = static_cast<int16_t>(Pick(r.y1, r.y2));
    int what = Pick(0, 99);
    if (x >= kQuitButton.x1 && x <= kQuitButton.x2 && y >= kQuitButton.y1 && y <= kQuitButton.y2) {
      y = static_cast<int16_t>(kQuitButton.y1 - 1);  // just above
    }
    if (what < 40) {
      host.MoveTo(t, x, y);
    } else if (what < 60) {
      host.Press(t, x, y, Pick(0, 9) == 0 ? MouseButton::Right : MouseButton::Left);
    } else if (what < 80) {
      host.Release(t, x, y, Pick(0, 9) == 0 ? MouseButton::Right : MouseButton::Left);
    } else if (what < 88) {
      host.Click(t, x, y);
    } else if (what < 96) {
      // Any key but Escape, extended ones included.
      if (Pick(0, 1) == 0) {
        host.Key(t, static_cast<uint8_t>(Pick(32, 126)));
      } else {
        host.Key(t, 0, static_cast<uint8_t>(Pick(59, 83)));
      }
    } else if (what < 99) {
      host.Simple(t, HostEventKind::FocusLost);
    } else if (with_close_) {
      host.Simple(t, HostEventKind::CloseRequested);
      if (!closed_) first_close_ms_ = t;
      closed_ = true;
    }
  }
}

void AddDecodedEvents(ScriptedHost& host, const uint8_t* bytes, size_t size, uint64_t& time_ms) {
  ByteReader in(bytes, size);
  uint64_t t = time_ms;
  uint8_t op = 0;
  while (in.Byte(op)) {
    uint64_t at = t + kDecodedStepsMs[op >> 4];
    if ((op & 0x0F) == kDecodedPause) {
      // Nothing happens for a while; the next event comes after it.
      uint16_t pause = 0;
      if (!in.Word(pause)) break;
      t = at + pause;
      continue;
    }
    if (!AddDecodedEvent(host, op, in, at)) break;
    t = at;
  }
  time_ms = t;
}

uint64_t AddEnding(ScriptedHost& host, uint64_t time_ms, int rounds) {
  uint64_t escape = time_ms;
  for (int i = 0; i < rounds; ++i) {
    uint64_t t = time_ms + 1000 * static_cast<uint64_t>(i);
    host.Release(t + 100, kOkX, kOkY);
    host.Click(t + 200, kOkX, kOkY);
    host.MoveTo(t + 300, kAwayX, kAwayY);
    escape = t + 400;
    host.Escape(escape);
  }
  return escape;
}

}  // namespace testing_host
