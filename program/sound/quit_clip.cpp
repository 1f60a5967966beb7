#include "sound/quit_clip.h"

#include "platform/dos.h"
#include "platform/ports.h"
#include "shell/probe_sound.h"
#include "sound/blaster.h"

uint8_t QuitClip[QuitClipSize];

namespace {

constexpr uint16_t CardBaseIndex = 2;  // base port 0x220
constexpr uint16_t QuitClipRate = 11025;

}  // namespace

void PlayQuitClip() {
  if (SoundMode != SoundCard) return;

  // Read again at every play: the file as it stands now, header and all.
  AssignFile(ClipFile, "zvuk.wav");
  OpenFile(ClipFile, 1);
  ReadBlock(ClipFile, QuitClip, QuitClipSize);
  CloseFile(ClipFile);

  ResetDSP(CardBaseIndex);
  PlayBack(platform::RealModeAddress(QuitClip, QuitClipSize), QuitClipSize, QuitClipRate);
}
