// A fixed ring of host events, oldest first: the host's queue of what its
// window, terminal or page gave, and the mouse driver's queue of pointer
// events waiting for a poll.
#pragma once

#include "platform/host.h"

namespace platform {

// Events waiting to be taken, oldest first, in a fixed ring of Slots. A full
// ring takes nothing more.
template <int Slots>
class HostEventRing {
 public:
  static constexpr int kSlots = Slots;

  int Count() const { return count_; }
  int Free() const { return kSlots - count_; }
  // The event to be taken next, and the one pushed last; nullptr when empty.
  HostEvent* Oldest() { return count_ == 0 ? nullptr : &slots_[head_]; }
  HostEvent* Newest() { return count_ == 0 ? nullptr : &slots_[(head_ + count_ - 1) % kSlots]; }

  bool Push(const HostEvent& event) {
    if (count_ == kSlots) return false;
    slots_[(head_ + count_) % kSlots] = event;
    ++count_;
    return true;
  }

  bool Pop(HostEvent& event) {
    if (count_ == 0) return false;
    event = slots_[head_];
    DropOldest();
    return true;
  }

  void DropOldest() {
    if (count_ == 0) return;
    head_ = (head_ + 1) % kSlots;
    --count_;
  }

  // Drops the events that keep(event) refuses; the others keep their order.
  template <class Keep>
  void Filter(Keep keep) {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
      const HostEvent event = slots_[(head_ + i) % kSlots];
      if (keep(event)) slots_[(head_ + kept++) % kSlots] = event;
    }
    count_ = kept;
  }

  void Clear() { head_ = count_ = 0; }

 private:
  HostEvent slots_[kSlots] = {};
  int head_ = 0;
  int count_ = 0;
};

// What a host gathers from its window, terminal or page until the PC takes it.
using HostEventQueue = HostEventRing<256>;

}  // namespace platform
