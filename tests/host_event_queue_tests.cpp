/*
 * Drives the queue of host events through filling, refusing, draining and filtering, with the byte
 * of each event serving as its serial number so that a lost or reordered event shows.
 */
#include <gtest/gtest.h>

#include "platform/event_ring.h"

using platform::HostEvent;
using platform::HostEventKind;
using platform::HostEventQueue;

namespace {

HostEvent Byte(uint8_t byte) {
  HostEvent event;
  event.kind = HostEventKind::TerminalByte;
  event.byte = byte;
  return event;
}

}  // namespace

// Oldest first, across the ring's end; a full ring takes nothing more.
TEST(HostEventQueue, KeepsOrderAndRefusesWhenFull) {
  HostEventQueue queue;
  HostEvent event;
  // Each round starts from an empty queue and numbers its bytes from the round, so an event left
  // over from the round before would show.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < HostEventQueue::kSlots; ++i) {
      ASSERT_TRUE(queue.Push(Byte(static_cast<uint8_t>(i + round))));
    }
    EXPECT_FALSE(queue.Push(Byte(0)));
    EXPECT_EQ(queue.Free(), 0);
    EXPECT_EQ(queue.Oldest()->byte, static_cast<uint8_t>(round));
    EXPECT_EQ(queue.Newest()->byte, static_cast<uint8_t>(HostEventQueue::kSlots - 1 + round));
    for (int i = 0; i < HostEventQueue::kSlots / 2 + round; ++i) {
      ASSERT_TRUE(queue.Pop(event));
      EXPECT_EQ(event.byte, static_cast<uint8_t>(i + round));
    }
    while (queue.Pop(event)) {
    }
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Newest(), nullptr);
  }
}

TEST(HostEventQueue, FilterKeepsTheOthersInOrder) {
  HostEventQueue queue;
  HostEvent event;
  for (int i = 0; i < 200; ++i) queue.Push(Byte(0));  // move the head along
  while (queue.Pop(event)) {
  }
  for (int i = 0; i < 100; ++i) queue.Push(Byte(static_cast<uint8_t>(i)));
  // Drops the 34 multiples of 3 from 0 to 99 and leaves 66. Since 99 goes, the newest is 98.
  queue.Filter([](const HostEvent& e) { return e.byte % 3 != 0; });
  EXPECT_EQ(queue.Count(), 66);
  ASSERT_NE(queue.Newest(), nullptr);
  EXPECT_EQ(queue.Newest()->byte, 98);
  int expected = 1;
  while (queue.Pop(event)) {
    EXPECT_EQ(event.byte, expected);
    // Steps over the multiples of 3: 1, 2, 4, 5 and so on, ending at 98 + 2 = 100.
    expected += expected % 3 == 1 ? 1 : 2;
  }
  EXPECT_EQ(expected, 100);
}
