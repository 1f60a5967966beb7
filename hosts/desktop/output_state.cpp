#include "output_state.h"

namespace hosts::desktop {

bool OutputStopped(const OpenerView& opener, uint64_t now_us) {
  if (opener.opening) return false;
  return now_us - opener.last_buffer_us >= kStoppedAfterUs;
}

bool ClipCanStillSound(const OpenerView& opener, uint64_t now_us) {
  if (opener.opening) return now_us - opener.opening_since_us < kStoppedAfterUs;
  return !OutputStopped(opener, now_us);
}

void OutputState::Found(bool available, uint64_t now_us) {
  available_ = available;
  awake_ = available;
  last_sound_us_ = now_us;
}

bool OutputState::Sound(uint64_t now_us, bool& wake) {
  wake = false;
  if (!available_) return false;
  last_sound_us_ = now_us;
  if (!awake_) {
    awake_ = true;
    wake = true;
  }
  return true;
}

bool OutputState::RestDue(uint64_t now_us) const {
  return awake_ && now_us - last_sound_us_ >= kRestAfterUs;
}

uint64_t OutputState::RestWaitUs(uint64_t now_us) const {
  if (!awake_) return UINT64_MAX;
  uint64_t rest_at = last_sound_us_ + kRestAfterUs;
  // Due but still sounding: look again a little later.
  return rest_at > now_us ? rest_at - now_us : kRestRetryUs;
}

RestStep OutputState::CheckRest(uint64_t now_us, common::AudioMixer& mixer,
                                const OpenerView& opener) {
  if (!RestDue(now_us)) return RestStep::Keep;
  RestStep step = RestStep::Close;
  if (!mixer.Silent()) {
    // An output that no longer asks for sound never plays out what waits,
    // which would not belong to the next output either: the card samples
    // would go on from where they stood.
    if (!OutputStopped(opener, now_us)) return RestStep::Keep;
    static const uint8_t kNoSamples[1] = {128};
    mixer.StartSamples(kNoSamples, 0, 0);
    step = RestStep::DropAndClose;
  }
  awake_ = false;
  return step;
}

}  // namespace hosts::desktop
