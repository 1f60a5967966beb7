// The mouse driver behind interrupt 0x33, fed with the host's pointer events.
#pragma once

#include "platform/host.h"
#include "platform/registers.h"

namespace platform {

// Interrupt 0x33: functions 0 (reset), 1 (show), 2 (hide), 3 (position and
// buttons) and 5 (button press data); other functions change nothing. The
// machine polls the host before functions 3 and 5.
void MouseDriverInterrupt(Registers& regs);

// Pointer and button events from the host, queued in arrival order.
void MouseQueueEvent(const HostEvent& event);
// Nothing queued, and no change in the last few polls: the program has seen
// everything, so a poll may wait for the host.
bool MouseSettled();
// At each poll: applies the queued moves and at most one button change, in
// order. A left release waits until function 5 has reported the press, or a
// few more polls have passed, so that a click shorter than a poll is still
// seen; a press behind a move waits until the move has settled, so that the
// loop the pointer went to gets it. True when a button changed or a press
// waits: the program's answer to it is on its way.
bool MouseTakeQueued();

// What the host should show.
CursorState MouseCursor();

void ResetMouseDriver();

}  // namespace platform
