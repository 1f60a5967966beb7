// Which X errors the game goes on after: apart from the handler, and
// without Xlib calls, so that it can be checked without an X server.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace hosts::desktop {

// An event sent to a window that no longer exists: it had nobody to reach,
// and the server drops it as it would have dropped the event. SDL sends
// its wake-up to its window on a connection of its own; on a busy machine
// the server may take the window's destruction, sent after it on the main
// connection, first.
inline bool X11ErrorHarmless(const XErrorEvent& error) {
  return error.error_code == BadWindow && error.request_code == X_SendEvent;
}

}  // namespace hosts::desktop
