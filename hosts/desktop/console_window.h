// The text console in the game's window. Started from a desktop menu, the
// game has no terminal and its standard input has nothing to read: where
// DOS asked its start-up question on the screen, the window shows the PC's
// text screen, and its keys answer. The console's bytes still go to
// standard output as ever.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text_screen.h"
#include "game_window.h"
#include "platform/screen.h"

namespace hosts::desktop {

class ConsoleWindow {
 public:
  explicit ConsoleWindow(GameWindow& window) : window_(window) {}

  // Every console byte, shown or not, so that the screen stands as DOS's
  // would when the window comes to show it.
  void Write(const char* bytes, size_t count);
  // Back in text mode after graphics: the screen cleared.
  void Clear() { screen_.Clear(); }

  // The window, just opened, shows the text screen from now on.
  void Show();
  // Graphics take the window over.
  void Hide() { shown_ = false; }
  bool Shown() const { return shown_; }

 private:
  void Paint();

  GameWindow& window_;
  common::TextScreen screen_;
  uint8_t frame_[platform::kScreenWidth * platform::kScreenHeight] = {};
  bool shown_ = false;
};

}  // namespace hosts::desktop
