// For scenarios that check what the screen showed along the way: a scripted
// host that keeps every changed screen with its time, texts drawn alone to
// find their ink, and a canvas to compose the screen a test expects.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "support/scripted_host.h"

namespace screen_film {

using platform::kScreenHeight;
using platform::kScreenWidth;
using Frame = std::vector<uint8_t>;

inline constexpr size_t kScreenPixels = size_t{kScreenWidth} * kScreenHeight;

inline Frame CurrentFrame() {
  return Frame(platform::Framebuffer(), platform::Framebuffer() + kScreenPixels);
}

inline uint8_t At(const Frame& frame, int x, int y) {
  return frame[static_cast<size_t>(y) * kScreenWidth + x];
}

// The scripted host, keeping a copy of the screen at every present that
// changed it. With no frame interval every poll presents what was drawn
// before it, so the film holds each state the program let the screen be in,
// stamped with the clock, which moves only in waits.
class FilmingHost : public testing_host::ScriptedHost {
 public:
  struct Shot {
    uint64_t time_us;
    Frame frame;
  };
  std::vector<Shot> film;
  uint64_t ended_us = 0;

  FilmingHost() { frame_interval_us = 0; }

  // A PC without a sound card: the start-up prompt is answered with P.
  void WithoutCard() {
    audio_available = false;
    TerminalBytes(0, "p");
  }

  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override {
    ScriptedHost::Present(framebuffer, dirty, cursor);
    if (film.empty() || std::memcmp(film.back().frame.data(), framebuffer, kScreenPixels) != 0) {
      film.push_back(Shot{now_us, Frame(framebuffer, framebuffer + kScreenPixels)});
    }
  }

  void Shutdown(int exit_code) override {
    ended_us = now_us;
    ScriptedHost::Shutdown(exit_code);
  }

  // The screen as it stood at time_ms.
  const Frame& FrameAt(uint64_t time_ms) const {
    uint64_t t = time_ms * 1000;
    auto after = std::upper_bound(film.begin(), film.end(), t,
                                  [](uint64_t value, const Shot& s) { return value < s.time_us; });
    EXPECT_NE(after, film.begin()) << "nothing shown by " << time_ms << " ms";
    return after == film.begin() ? film.front().frame : std::prev(after)->frame;
  }

  // Whether the screen ever was exactly this.
  bool Showed(const Frame& screen) const {
    return std::any_of(film.begin(), film.end(), [&](const Shot& s) { return s.frame == screen; });
  }

  // When the screen first changed after time_ms; 0 if it never did.
  uint64_t NextChangeUsAfter(uint64_t time_ms) const {
    for (const Shot& shot : film) {
      if (shot.time_us > time_ms * 1000) return shot.time_us;
    }
    return 0;
  }

  // When the screen first satisfied shows after time_ms; 0 if it never did.
  uint64_t FirstUsWhen(const std::function<bool(const Frame&)>& shows,
                       uint64_t after_ms = 0) const {
    for (const Shot& shot : film) {
      if (shot.time_us > after_ms * 1000 && shows(shot.frame)) return shot.time_us;
    }
    return 0;
  }
};

// Every pixel a text sets, drawn alone on a black screen.
struct Ink {
  std::vector<ScreenPoint> pixels;
  ScreenRect bounds = {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
};

struct TextStyle {
  int16_t font, direction, size;
};

struct PlacedText {
  const char* what;
  TextStyle style;
  ScreenPoint at;
  const char* text;
  ScreenRect area;  // where its ink must stay
};

// Runs graphics of its own: call it before a scenario, never between a
// scenario and the checks of its final screen.
inline Ink InkAlone(const PlacedText& placed) {
  static testing_host::ScriptedHost host;
  testing_host::PowerOnWithGraphics(host);
  SetTextStyle(placed.style.font, placed.style.direction, placed.style.size);
  SetColor(15);
  OutTextXY(placed.at.x, placed.at.y, placed.text);
  Ink ink;
  for (int16_t y = 0; y < kScreenHeight; ++y) {
    for (int16_t x = 0; x < kScreenWidth; ++x) {
      if (platform::PixelAt(x, y) == 0) continue;
      ink.pixels.push_back(ScreenPoint{x, y});
      ink.bounds.x1 = std::min<int>(ink.bounds.x1, x);
      ink.bounds.y1 = std::min<int>(ink.bounds.y1, y);
      ink.bounds.x2 = std::max<int>(ink.bounds.x2, x);
      ink.bounds.y2 = std::max<int>(ink.bounds.y2, y);
    }
  }
  platform::ResetMachine();
  return ink;
}

inline void ExpectInkInside(const PlacedText& placed) {
  SCOPED_TRACE(placed.what);
  Ink ink = InkAlone(placed);
  ASSERT_FALSE(ink.pixels.empty()) << "no ink";
  EXPECT_GE(ink.bounds.x1, placed.area.x1);
  EXPECT_GE(ink.bounds.y1, placed.area.y1);
  EXPECT_LE(ink.bounds.x2, placed.area.x2);
  EXPECT_LE(ink.bounds.y2, placed.area.y2);
}

// The screen a test expects, painted step by step like the program draws.
class Canvas {
 public:
  explicit Canvas(Frame start) : frame(std::move(start)) {}

  Canvas& Dot(int x, int y, uint8_t colour) {
    frame[static_cast<size_t>(y) * kScreenWidth + x] = colour;
    return *this;
  }
  Canvas& Bar(const ScreenRect& box, uint8_t colour) {
    for (int y = box.y1; y <= box.y2; ++y) {
      for (int x = box.x1; x <= box.x2; ++x) Dot(x, y, colour);
    }
    return *this;
  }
  // Horizontal or vertical, both ends drawn.
  Canvas& Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    return Bar(ScreenRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
               colour);
  }
  Canvas& Rectangle(const ScreenRect& box, uint8_t colour) {
    Line(box.x1, box.y1, box.x2, box.y1, colour);
    Line(box.x2, box.y1, box.x2, box.y2, colour);
    Line(box.x1, box.y2, box.x2, box.y2, colour);
    return Line(box.x1, box.y1, box.x1, box.y2, colour);
  }
  Canvas& Text(const Ink& ink, uint8_t colour) {
    for (ScreenPoint p : ink.pixels) Dot(p.x, p.y, colour);
    return *this;
  }

  Frame frame;
};

// Equal screens, or equal in region, or where they differ.
inline ::testing::AssertionResult SameScreen(const Frame& actual, const Frame& expected,
                                             ScreenRect region = {0, 0, kScreenWidth - 1,
                                                                  kScreenHeight - 1}) {
  int differing = 0;
  std::ostringstream first;
  for (int y = region.y1; y <= region.y2; ++y) {
    for (int x = region.x1; x <= region.x2; ++x) {
      if (At(actual, x, y) == At(expected, x, y)) continue;
      if (++differing <= 8) {
        first << " (" << x << "," << y << "): " << int{At(actual, x, y)} << " not "
              << int{At(expected, x, y)};
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, first" << first.str();
}

// The screen as start-up leaves it, before anything is hovered or pressed.
// Runs a scenario of its own: call it before the test's scenario.
inline const Frame& StartupScreen() {
  static const Frame screen = [] {
    testing_host::ScriptedHost host;
    host.Escape(100);
    testing_host::RunScenario(host);
    return CurrentFrame();
  }();
  return screen;
}

// Runs every test of a suite in the game folder, where the game finds its
// fonts and clips.
class InGameFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(GAME_DIR);
  }
  static void TearDownTestSuite() { std::filesystem::current_path(old_dir_); }

 private:
  static inline std::filesystem::path old_dir_;
};

}  // namespace screen_film
