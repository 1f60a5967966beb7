#include "shell/main_loop.h"

#include "platform/dos.h"

bool QuitRequested;
ScreenPoint PointerPos;

// Until the game itself is built: the board stays up long enough to be seen.
void RunMainLoop() { Delay(2000); }
