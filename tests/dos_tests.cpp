/*
 * Checks the DOS-style runtime calls for files, console, keyboard, delays and sound against a
 * scripted host. A test writes files in its temporary folder or queues host events, stamped in
 * milliseconds, then makes the calls and looks at the console text, the clock in microseconds, the
 * tones or the presented frame. Calls that end the program run inside StopCode, which hands back
 * the exit code. The order matters: events are queued before the call that is to meet them, and
 * the console is cleared where one test compares several reports.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

using platform::HostEventKind;
using testing_host::ScriptedHost;
using testing_host::StopCode;

namespace {

// A machine switched on with the scripted host, in a fresh empty folder.
class Machine : public testing_host::MachineTest {
 protected:
  // Byte i holds i * 7 cut to eight bits, so a reader can work out the expected content from the
  // position alone: byte 9 is 63.
  void WriteFile(const char* name, size_t size) {
    std::ofstream out(name, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
  }

  testing_host::TempFolder folder;
};

}  // namespace

TEST(IntToText, SignedSixteenBit) {
  // -32768 has no positive counterpart in sixteen bits, so a conversion that simply negates its
  // value goes wrong there and nowhere else. It is also the longest text, seven bytes with its
  // terminator.
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {1, "1"}, {-1, "-1"}, {32767, "32767"}, {-32768, "-32768"}, {-32767, "-32767"}};
  for (auto [value, text] : cases) {
    char out[8];
    IntToText(value, out, sizeof out);
    EXPECT_STREQ(out, text);
  }
}

TEST(ErrorNumbers, FromHostErrors) {
  const std::pair<int, uint16_t> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},      {EACCES, 5}, {EPERM, 5},
      {EISDIR, 5}, {EROFS, 150}, {ENXIO, 152}, {ENOMEDIUM, 152}, {EIO, 161},  {EFAULT, 162}};
  for (auto [error, number] : cases) {
    EXPECT_EQ(platform::ErrorNumberFromErrno(error), number) << "errno " << error;
  }
}

TEST_F(Machine, ReadsExactlyTheFirstRecords) {
  WriteFile("clip.wav", 10);
  UntypedFile f;
  AssignFile(f, "clip.wav");
  OpenFile(f, 1);
  // Two bytes longer than the read and zeroed, so that a read running past its ten bytes shows in
  // buffer[10].
  uint8_t buffer[12] = {};
  ReadBlock(f, buffer, 10);
  CloseFile(f);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], static_cast<uint8_t>(i * 7));
  EXPECT_EQ(buffer[10], 0);
  EXPECT_EQ(host.console, "");
}

TEST_F(Machine, FileFaultsStopWithTheirReport) {
  WriteFile("short.wav", 9);
  std::filesystem::create_directory("folder.wav");
  // The reports differ in their address too: 0A21 for the three names that cannot be opened, 0A5C
  // for the file that opens but holds 9 of the 10 bytes asked for.
  struct Case {
    const char* name;
    int code;
    const char* report;
  } cases[] = {
      {"missing.wav", 2, "Runtime error 002 at 0000:0A21.\r\n"},
      {"nodir/clip.wav", 3, "Runtime error 003 at 0000:0A21.\r\n"},
      {"folder.wav", 5, "Runtime error 005 at 0000:0A21.\r\n"},
      {"short.wav", 100, "Runtime error 100 at 0000:0A5C.\r\n"},
  };
  for (const auto& c : cases) {
    host.console.clear();
    UntypedFile f;
    AssignFile(f, c.name);
    int code = StopCode([&] {
      OpenFile(f, 1);
      uint8_t buffer[10];
      ReadBlock(f, buffer, 10);
      CloseFile(f);
    });
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(host.console, c.report) << c.name;
  }
}

TEST_F(Machine, ReadOnlyFileIsAcceptedAndUnreadableIsDenied) {
  WriteFile("ro.wav", 4);
  // OpenFile must not insist on write access: for an ordinary user that would be refused here.
  chmod("ro.wav", 0444);
  UntypedFile f;
  AssignFile(f, "ro.wav");
  OpenFile(f, 1);
  uint8_t buffer[4];
  ReadBlock(f, buffer, 4);
  CloseFile(f);
  EXPECT_EQ(host.console, "");
  // Permission bits do not hold root back, so the open below would succeed. The read-only half has
  // been checked by now.
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  WriteFile("none.wav", 4);
  chmod("none.wav", 0);
  AssignFile(f, "none.wav");
  EXPECT_EQ(StopCode([&] { OpenFile(f, 1); }), 5);
}

TEST_F(Machine, ConsoleWriteLineEndsWithCrLf) {
  ConsoleWrite("  P = pokracovat");
  ConsoleWriteLine("");
  ConsoleWriteLine("\n Zavadzam PC speaker...");
  EXPECT_EQ(host.console, "  P = pokracovat\r\n\n Zavadzam PC speaker...\r\n");
}

TEST_F(Machine, FailedConsoleWriteIsAWriteFault) {
  host.console_fails = true;
  EXPECT_EQ(StopCode([] { ConsoleWriteLine("x"); }), 160);
}

TEST_F(Machine, BreakStopsAtTheNextConsoleWriteOrReadKey) {
  host.Simple(0, HostEventKind::Break);
  // A waiting break makes KeyPressed answer true but does not end the program yet; the write below
  // does, and prints ^C in place of its text.
  EXPECT_TRUE(KeyPressed());  // the break is seen at the next look at the keyboard
  EXPECT_EQ(StopCode([] { ConsoleWrite("never"); }), 255);
  EXPECT_EQ(host.console, "^C\r\n");

  host.console.clear();
  host.Simple(1, HostEventKind::Break);
  EXPECT_EQ(StopCode([] { ReadKey(); }), 255);
  EXPECT_EQ(host.console, "^C\r\n");

  // Between the two halves of an extended key: the second half is not given.
  host.console.clear();
  host.TerminalBytes(2, "\x1b[D");
  EXPECT_EQ(ReadKey(), 0);
  // Due at 3 ms, within the 5 ms Delay, so it has arrived while the second half of the key, 75, is
  // still owed.
  host.Simple(3, HostEventKind::Break);
  Delay(5);  // the program looks at something else meanwhile
  EXPECT_TRUE(platform::BreakPending());
  EXPECT_EQ(StopCode([] { ReadKey(); }), 255);
  EXPECT_EQ(host.console, "^C\r\n");
}

TEST_F(Machine, EndOfInputWhileReadKeyWaitsIsABreak) {
  host.TerminalBytes(5, "x");
  host.TerminalEnd(6);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(StopCode([] { ReadKey(); }), 255);
  EXPECT_EQ(host.console, "^C\r\n");
}

TEST_F(Machine, CloseButtonEndsTheProgramFromAWait) {
  testing_host::PowerOnWithGraphics(host);
  // The close at 30 ms cuts the wait of 1000 ms short, so the clock must stand at 30'000 us and
  // not at a million.
  host.Simple(30, HostEventKind::CloseRequested);
  EXPECT_EQ(StopCode([] { Delay(1000); }), 255);
  EXPECT_EQ(host.now_us, 30'000u);
  EXPECT_EQ(host.console, "^C\r\n");
}

TEST_F(Machine, ExtendedKeyGivesZeroThenItsScanCode) {
  host.TerminalBytes(0, "\x1b[D");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 75);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Machine, KeyboardBufferKeepsFifteenKeysOfTypeahead) {
  testing_host::PowerOnWithGraphics(host);
  // The keys are 'a' to 't'. The first fifteen, up to 'o', stay; the five that find the buffer
  // full are lost, not the oldest ones.
  for (int i = 0; i < 20; ++i) host.Key(0, static_cast<uint8_t>('a' + i));
  Delay(5);  // the keys arrive while nobody reads
  std::string typed;
  while (KeyPressed()) typed += static_cast<char>(ReadKey());
  EXPECT_EQ(typed, "abcdefghijklmno");
}

// On a busy machine, whose waits end late: a step straight after a Delay
// counts from the Delay's end as it was due, a Delay too, so that a run of
// them keeps its pace; a step a while later counts from the host's time.
TEST_F(Machine, StepsStraightAfterALateDelayCountFromItsDueEnd) {
  host.late_wake_us = 4'000;
  Delay(10);
  EXPECT_EQ(host.now_us, 14'000u);
  Delay(10);
  EXPECT_EQ(host.now_us, 24'000u);  // due at 20 ms, 4 ms late again
  Sound(3000);
  NoSound();
  // At 24'999 the step still counts as straight after the Delay: less the 4'000 it woke late, that
  // gives 20'999. One microsecond more makes a full millisecond since the wake, and the step gets
  // the host's own 25'000.
  host.now_us += 999;
  Sound(3000);
  host.now_us += 1;
  NoSound();
  ASSERT_EQ(host.tones.size(), 4u);
  EXPECT_EQ(host.tones[0].time_us, 20'000u);
  EXPECT_EQ(host.tones[1].time_us, 20'000u);
  EXPECT_EQ(host.tones[2].time_us, 20'999u);
  EXPECT_EQ(host.tones[3].time_us, 25'000u);
}

TEST_F(Machine, DelayWaitsOnTheClockAndPresentsTheScreen) {
  testing_host::PowerOnWithGraphics(host);
  SetFillStyle(SolidFill, 14);
  Bar(10, 10, 20, 20);
  Delay(50);
  EXPECT_EQ(host.now_us, 50'000u);
  EXPECT_GE(host.presents, 1);
  EXPECT_EQ(host.presented[15 * 640 + 15], 14);
  EXPECT_LE(host.wait_calls, 5u);  // waited, not spun
}
