/*
 * Keeps console bytes in a text screen and, while shown, repaints the whole window after each
 * write.
 */
#include "console_window.h"

namespace hosts::desktop {

void ConsoleWindow::Write(const char* bytes, size_t count) {
  screen_.Write(bytes, count);
  if (shown_) Paint();
}

void ConsoleWindow::Show() {
  shown_ = true;
  Paint();
}

void ConsoleWindow::Paint() {
  screen_.Render(frame_);
  platform::DirtyRegion all;
  // Corners are inclusive, so the last column is the width less one.
  all.Add(platform::ScreenRect{0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1});
  // Text mode has no mouse cursor.
  window_.Present(frame_, all, platform::CursorState{});
}

}  // namespace hosts::desktop
