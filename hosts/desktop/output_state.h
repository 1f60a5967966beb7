// The game thread's view of the sound output, without SDL: whether it is
// awake, when it rests, when it counts as stopped, and what of the sound made
// for it is dropped rather than played by the next output.
#pragma once

#include <cstdint>

#include "common/audio_mix.h"

namespace hosts::desktop {

// What the opener's thread says of the output: whether an open is asked for
// or under way, and when the open output last asked for a buffer.
struct OpenerView {
  bool opening = false;
  uint64_t opening_since_us = 0;  // when that open was asked for
  uint64_t last_buffer_us = 0;
};

// An open output asks for a buffer every 10 ms or so: one that has asked for
// none this long has stopped (its server gone, or stalled). One that is being
// opened has not.
constexpr uint64_t kStoppedAfterUs = 500'000;
bool OutputStopped(const OpenerView& opener, uint64_t now_us);
// Whether the quit clip can still be heard: not from a stopped output, nor
// from one whose open has waited that long for its server.
bool ClipCanStillSound(const OpenerView& opener, uint64_t now_us);

// What the rest check does with the output.
enum class RestStep : uint8_t {
  Keep,          // still sounding: looked at again later
  Close,         // silent: closed until the next sound
  DropAndClose,  // stopped with sound waiting: that sound is dropped, then closed
};

class OutputState {
 public:
  // An open output wakes its thread for every buffer, sound or not. After
  // this long without a sound it is closed, and opened again for the next one.
  static constexpr uint64_t kRestAfterUs = 3'000'000;
  // A due output still sounding is looked at again after this long.
  static constexpr uint64_t kRestRetryUs = 100'000;

  // The probe's answer, at now_us: an output that opened is awake.
  void Found(bool available, uint64_t now_us);
  bool Available() const { return available_; }
  bool Awake() const { return awake_; }

  // A sound made at now_us: false when there is no output to make it on.
  // wake is set when a rested output must be opened again for it.
  bool Sound(uint64_t now_us, bool& wake);
  // Whether a tone's stop needs the output: not when it rests, which is silent.
  bool StopNeedsOutput() const { return awake_; }

  // Whether the awake output is due to rest: no sound for a while.
  bool RestDue(uint64_t now_us) const;
  // How long a wait may sleep before the awake output is due to rest.
  uint64_t RestWaitUs(uint64_t now_us) const;
  // The rest check of a due output, under the mixer's lock: with Close or
  // DropAndClose the output counts as rested, and with DropAndClose what
  // waited in the mixer is gone.
  RestStep CheckRest(uint64_t now_us, common::AudioMixer& mixer, const OpenerView& opener);

  // At the end: the output no longer counts as awake.
  void Ended() { awake_ = false; }

 private:
  bool available_ = false;
  bool awake_ = false;  // an output open or asked for
  uint64_t last_sound_us_ = 0;
};

}  // namespace hosts::desktop
