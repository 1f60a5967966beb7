// The start-up probe and its console dialogue, run as whole programs on the
// scripted host, in a folder of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "shell/probe_sound.h"
#include "shell/startup.h"
#include "sound/sound_mode.h"
#include "support/clip_faults.h"
#include "support/game_texts.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

using game_texts::EndsWith;
using game_texts::kCardLine;
using game_texts::kExitLines;
using game_texts::kPrompt;
using game_texts::kQuitAnswer;
using game_texts::kSpeakerAnswer;
using testing_host::ClipFileCase;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

// A DSP at 0x220 that answers each reset as told, and counts the resets.
class ScriptedCard : public platform::PortHook {
 public:
  explicit ScriptedCard(std::vector<bool> answers) : answers_(std::move(answers)) {}
  // Counts finished resets only. Out() adds one when the 0 arrives after a 1, and the tests
  // compare the total.
  int resets = 0;

  uint8_t In(uint16_t port) override {
    switch (port) {
      case 0x22E:
        // Bit 7 is the data-waiting flag, so 0xFF says a byte can be read and 0x7F says none has
        // come. This is where a reset counts as answered or not. The 0xAA at 0x22A is the DSP's
        // usual reply to a reset and is returned either way.
        return Answering() ? 0xFF : 0x7F;
      case 0x22A:
        return 0xAA;
      case 0x22C:
        return 0x7F;  // ready
      default:
        return 0xFF;
    }
  }
  void Out(uint16_t port, uint8_t value) override {
    if (port != 0x226) return;
    if (value == 1) held_ = true;
    // A reset is a 1 followed by a 0 on this port. A 0 with no 1 before it changes nothing, and a
    // repeated 1 still makes only one reset.
    if (value == 0 && held_) {
      held_ = false;
      ++resets;
    }
  }

 private:
  bool Answering() const {
    // The latest reset picks the answer: after the second one resets is 2, so answers_[1] holds.
    // Before any reset the index wraps to a huge value, which the resets > 0 test below keeps from
    // being used. Resets past the end of the list go unanswered.
    size_t i = static_cast<size_t>(resets - 1);
    return resets > 0 && i < answers_.size() && answers_[i];
  }
  std::vector<bool> answers_;
  bool held_ = false;
};

// As RunScenario, with the card behind the ports: P answers the prompt,
// should it come, and Escape quits once the game is up.
int RunWithCard(ScriptedHost& host, ScriptedCard& card) {
  host.TerminalBytes(0, "p");
  host.Escape(200);
  testing_host::PowerOn(host);
  platform::SetPortHook(&card);
  return platform::RunProgram(PulvanetaMain);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // Trims to what was really read: a short file gives fewer than count bytes and a missing one
  // gives an empty vector.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::vector<uint8_t> Knock() {
  return std::vector<uint8_t>(KnockClip, KnockClip + KnockClipSize);
}

// Each test in an empty folder of its own; the game's knock clip copied in
// where a test needs one.
class Probe : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetMachine(); }
  void CopyGameKnock() {
    std::filesystem::copy_file(std::filesystem::path(GAME_DIR) / "tuk.wav", "tuk.wav");
  }
  void WriteKnock(size_t size) {
    std::ofstream out("tuk.wav", std::ios::binary);
    // The low byte of i * 13 repeats every 256 bytes, so the block number is added to tell blocks
    // apart: byte 0 is 0, byte 256 is 1. A clip loaded from the wrong block would then not match.
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 13 + (i >> 8)));
  }

  testing_host::TempFolder folder;
};

}  // namespace

TEST_F(Probe, FourOutcomes) {
  CopyGameKnock();
  std::vector<uint8_t> knock = FileBytes("tuk.wav", KnockClipSize);
  ASSERT_EQ(knock.size(), KnockClipSize);
  struct Case {
    const char* what;
    std::vector<bool> answers;  // per reset
    std::string console;
    int16_t sound_mode;
    int resets;
    bool knock_loaded;
  };
  const Case cases[] = {
      {"card, card", {true, true, true}, kCardLine, SoundCard, 3, true},
      {"card, no card",
       {true, true, false},
       std::string(kCardLine) + kPrompt + kSpeakerAnswer,
       PcSpeaker,
       3,
       true},
      {"no card, no card",
       {false, false},
       std::string(kPrompt) + kSpeakerAnswer,
       PcSpeaker,
       2,
       false},
      {"no card, card", {false, true}, "", 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host;
    ScriptedCard card(c.answers);
    EXPECT_EQ(RunWithCard(host, card), 0);
    EXPECT_EQ(host.console, c.console + kExitLines);
    EXPECT_EQ(SoundMode, c.sound_mode);
    EXPECT_EQ(card.resets, c.resets);
    EXPECT_EQ(Knock(), c.knock_loaded ? knock : std::vector<uint8_t>(KnockClipSize, 0));
  }
}

TEST_F(Probe, AudioOutputDecidesTheCard) {
  CopyGameKnock();
  for (bool audio : {true, false}) {
    SCOPED_TRACE(audio ? "audio" : "no audio");
    ScriptedHost host;
    host.audio_available = audio;
    host.TerminalBytes(0, "p");
    host.Escape(200);
    EXPECT_EQ(RunScenario(host), 0);
    std::string probe = audio ? std::string(kCardLine) : std::string(kPrompt) + kSpeakerAnswer;
    EXPECT_EQ(host.console, probe + kExitLines);
    EXPECT_EQ(SoundMode, audio ? SoundCard : PcSpeaker);
  }
}

TEST_F(Probe, PromptTakesOnlyKOrP) {
  struct Case {
    const char* what;
    const char* keys;
    bool quits;
  };
  // In the junk rows the first valid key decides: in "kp" the k quits and the p after it has no
  // effect.
  const Case cases[] = {
      {"K", "K", true},
      {"k", "k", true},
      {"Left", "\x1b[D", true},
      {"P", "P", false},
      {"p", "p", false},
      {"Down", "\x1b[B", false},
      {"junk, then K", "xq1 \r\t\x1b[A\x1b[C\x1b[5~kp", true},
      {"junk, then P", "Zz9\x7f\x1b[H\x1b[15~\x1b[6~\nPk", false},
      // With Ctrl or Alt held the arrows are other keys on the PC.
      {"Ctrl+Left and Alt+Down, then P", "\x1b[1;5D\x1b[1;3BP", false},
      {"Alt+Left and Ctrl+Down, then K", "\x1b[1;3D\x1b[1;5BK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host;
    // Without audio the probe finds no card, so each run reaches the prompt.
    host.audio_available = false;
    host.TerminalBytes(0, "\x1b");  // a lone Escape first: dropped too
    // Sent later than the lone Escape, so that the two are not read together as one key sequence.
    host.TerminalBytes(100, c.keys);
    host.Escape(300);
    EXPECT_EQ(RunScenario(host), 0);
    std::string expected = std::string(kPrompt) + (c.quits ? kQuitAnswer : kSpeakerAnswer);
    // Quitting at the prompt ends the console text with the answer, and no window is opened.
    if (!c.quits) expected += kExitLines;
    EXPECT_EQ(host.console, expected);
    EXPECT_EQ(host.window_opens, c.quits ? 0 : 1);
    EXPECT_EQ(SoundMode, c.quits ? 0 : PcSpeaker);
    EXPECT_TRUE(host.tones.empty()) << "dropped keys make no sound";
  }
}

// Standard input ends before the prompt has its answer (a desktop menu gives
// the game /dev/null): a host that takes keys another way is asked, and the
// window's keys answer as the terminal's would, with the same bytes and
// codes. A host that cannot is asked too, and the end stops the game.
TEST_F(Probe, KeysFromTheWindowAfterTheEndOfInput) {
  struct Case {
    const char* what;
    bool keys_instead;
    std::vector<uint8_t> keys;  // in the window, as PC codes
    bool brk;                   // then Ctrl-C in the window
    int code;
    std::string console;
  };
  const std::string speaker = std::string(kPrompt) + kSpeakerAnswer + kExitLines;
  const Case cases[] = {
      {"K", true, {'K'}, false, 0, std::string(kPrompt) + kQuitAnswer},
      {"junk, then k", true, {'x', 13, 'k'}, false, 0, std::string(kPrompt) + kQuitAnswer},
      {"p", true, {'p'}, false, 0, speaker},
      {"the Down arrow", true, {0}, false, 0, speaker},
      {"Ctrl-C", true, {'x'}, true, 255, std::string(kPrompt) + "^C\r\n"},
      {"no other way", false, {'k'}, false, 255, std::string(kPrompt) + "^C\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host;
    host.audio_available = false;
    host.keys_instead = c.keys_instead;
    host.TerminalEnd(0);
    for (uint8_t key : c.keys) host.Key(200, key, key == 0 ? 80 : 0);
    if (c.brk) host.Simple(300, platform::HostEventKind::Break);
    host.Escape(1000);
    EXPECT_EQ(RunScenario(host), c.code);
    EXPECT_EQ(host.console, c.console);
    EXPECT_EQ(host.keys_instead_asked, 1);
    EXPECT_EQ(host.window_opens, c.console == speaker ? 1 : 0);
  }
  // With a card nobody asks for a key.
  CopyGameKnock();
  ScriptedHost host;
  host.keys_instead = true;
  host.TerminalEnd(0);
  host.Escape(1000);
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.keys_instead_asked, 0);
}

TEST_F(Probe, KnockClipFaults) {
  for (const ClipFileCase& c : testing_host::ClipFileCases(KnockClipSize)) {
    SCOPED_TRACE(c.what);
    if (!testing_host::HoldsForThisUser(c)) continue;
    ASSERT_TRUE(testing_host::LayOutClipFile(c, "tuk.wav", [&](size_t size) { WriteKnock(size); }));
    ScriptedHost host;
    host.Escape(200);
    EXPECT_EQ(RunScenario(host), c.code);
    if (c.code == 0) {
      EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
      EXPECT_EQ(Knock(), FileBytes("tuk.wav", KnockClipSize));
      continue;
    }
    std::string report = testing_host::RuntimeErrorOpening(c.code);
    EXPECT_EQ(host.console.rfind(kCardLine + report, 0), 0u) << host.console;
    EXPECT_TRUE(EndsWith(host.console, ".\r\n")) << host.console;
    // The location (SSSS:OOOO), the full stop and the line end close it.
    EXPECT_EQ(host.console.size(), sizeof kCardLine - 1 + report.size() + 9 + 1 + 2);
    EXPECT_EQ(host.window_opens, 0);
  }
  std::filesystem::remove("tuk.wav");
}

TEST_F(Probe, KnockClipUntouchedWithoutACardAtTheFirstProbe) {
  // No tuk.wav here: neither run may look for it.
  struct Case {
    const char* what;
    std::vector<bool> answers;
  };
  const Case cases[] = {{"no card", {false, false}},
                        {"card only at the last probe", {false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host;
    ScriptedCard card(c.answers);
    EXPECT_EQ(RunWithCard(host, card), 0);
    EXPECT_EQ(host.console.find("Runtime error"), std::string::npos);
  }
}

// The build's tuk.wav: an 8-bit mono WAV at 11025 Hz, long enough to load.
TEST(GameClip, KnockClipFileIsAWavLongEnough) {
  std::vector<uint8_t> file = FileBytes(std::filesystem::path(GAME_DIR) / "tuk.wav", 1 << 20);
  // An ASSERT, since the fixed offsets below would run past the end of a shorter file.
  ASSERT_GE(file.size(), KnockClipSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  // Fields are low byte first: 0x11, 0x2B is 0x2B11, or 11025.
  const uint8_t format[] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0};  // PCM, mono, 11025 Hz
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.begin() + 28),
            std::vector<uint8_t>(format, format + sizeof format));
  EXPECT_EQ(file[34], 8) << "bits per sample";
  // Finding "data" at 36 means a plain 16-byte format chunk with nothing after it, so the samples
  // start at byte 44.
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
}
