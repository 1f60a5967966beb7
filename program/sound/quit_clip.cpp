#include "sound/quit_clip.h"

#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/blaster.h"
#include "sound/sound_mode.h"

uint8_t QuitClip[QuitClipSize];

namespace {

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
