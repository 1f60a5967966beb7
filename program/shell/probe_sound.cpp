#include "shell/probe_sound.h"

#include "platform/dos.h"
#include "sound/blaster.h"
#include "sound/sound_mode.h"

uint8_t PromptKey;

namespace {

bool AnswersPrompt(uint8_t key) {
  return key == 'K' || key == 'k' || key == 'P' || key == 'p';
}

void LoadKnockClip() {
  AssignFile(ClipFile, "tuk.wav");
  OpenFile(ClipFile, 1);
  ReadBlock(ClipFile, KnockClip, KnockClipSize);
  CloseFile(ClipFile);
}

}  // namespace

void ProbeSound() {
  if (ResetDSP(CardBaseIndex)) {
    ConsoleWriteLine(" Zvukova karta bola uspesne zavedena.");
    SoundMode = SoundCard;
    LoadKnockClip();
    ResetDSP(CardBaseIndex);
  }

  // Asked again on every run, whatever the first probe found.
  if (ResetDSP(CardBaseIndex)) return;

  ConsoleWriteLine(" Zvukova karta nie je zavedena.");
  ConsoleWriteLine("  K = koniec");
  ConsoleWrite("  P = pokracovat");
  // An extended key's 0 is dropped like any other key; its second code is
  // tested at the next round.
  do {
    PromptKey = ReadKey();
  } while (!AnswersPrompt(PromptKey));

  if (PromptKey == 'K' || PromptKey == 'k') {
    ConsoleWriteLine("");
    ConsoleWriteLine("\n Ukoncujem Pulvanetu for DOS 0.9...");
    ExitProgram(0);
  }
  ConsoleWriteLine("");
  ConsoleWriteLine("\n Zavadzam PC speaker...");
  SoundMode = PcSpeaker;
}
