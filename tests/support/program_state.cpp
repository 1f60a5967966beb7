// Every global of the program, back to zero between scenarios. The program
// itself needs no such thing: a process starts with them zero.
#include <cstring>

#include "board/board.h"
#include "board/moves.h"
#include "shell/about.h"
#include "shell/main_loop.h"
#include "shell/probe_sound.h"
#include "shell/side_panel.h"
#include "sound/blaster.h"
#include "sound/quit_clip.h"
#include "sound/sound_mode.h"
#include "support/scripted_host.h"

namespace testing_host {

void ZeroProgramState() {
  Board = BoardRecord{};
  MoveCount = 0;
  QuitRequested = false;
  PointerPos = ScreenPoint{};
  ButtonLoopPos = ScreenPoint{};
  std::memset(AboutSave, 0, sizeof AboutSave);
  AboutClosed = false;
  SoundMode = 0;
  std::memset(KnockClip, 0, sizeof KnockClip);
  ClipFile = UntypedFile{};
  PromptKey = 0;
  std::memset(QuitClip, 0, sizeof QuitClip);
  ResetPort = ReadDataPort = WriteDataPort = WriteStatusPort = ReadStatusPort = 0;
}

}  // namespace testing_host
