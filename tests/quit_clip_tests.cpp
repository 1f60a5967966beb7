// The quit clip, played on a machine with graphics up, in a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/open_files.h"
#include "shell/probe_sound.h"
#include "sound/blaster.h"
#include "sound/quit_clip.h"
#include "sound/sound_mode.h"
#include "support/clip_faults.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

using testing_host::ScriptedHost;

namespace {

// About 11111.1 Hz, a little above the 11025 Hz that GameClip below finds in the file's header:
// the expected rate does not come from the file.
constexpr double kCardRate = 1000000.0 / 90;

class QuitClipPlay : public testing_host::GraphicsUpTest {
 protected:
  void SetUp() override {
    GraphicsUpTest::SetUp();
    SoundMode = SoundCard;
  }

  // A zvuk.wav of size bytes; seed tells one content from another.
  std::vector<uint8_t> WriteClip(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    // The cast wraps modulo 256; 29 is odd, so 256 bytes in a row all differ and a read that
    // starts a few bytes off shows up.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 29 + seed);
    // Truncation makes the file exactly size bytes long even after a longer one, and the stream
    // closes on return, so the bytes are on file before the clip is played.
    std::ofstream out("zvuk.wav", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    return bytes;
  }
  // The file must hold at least QuitClipSize bytes, or the range runs past its end.
  static std::vector<uint8_t> Played(const std::vector<uint8_t>& file) {
    return std::vector<uint8_t>(file.begin(), file.begin() + QuitClipSize);
  }

  testing_host::TempFolder folder;
};

}  // namespace

TEST_F(QuitClipPlay, CardGetsTheFilesFirstBytesUnchanged) {
  // 671 is just enough; with 5000 the rest must be ignored. The seeds wrap to 159 and 136, so
  // bytes left from the first round cannot pass in the second.
  for (size_t size : {size_t{671}, size_t{5000}}) {
    SCOPED_TRACE(size);
    host.samples.clear();
    std::vector<uint8_t> file = WriteClip(size, static_cast<uint8_t>(size));
    PlayQuitClip();
    ASSERT_EQ(host.samples.size(), 1u);
    EXPECT_EQ(host.samples[0].samples, Played(file));
    EXPECT_DOUBLE_EQ(host.samples[0].rate_hz, kCardRate);
  }
}

TEST_F(QuitClipPlay, EveryCallReadsTheFileAgain) {
  std::vector<uint8_t> first = WriteClip(671, 1);
  PlayQuitClip();
  // The new seed shifts every byte by one, so a clip kept from the first call would be noticed.
  std::vector<uint8_t> second = WriteClip(700, 2);
  PlayQuitClip();
  ASSERT_EQ(host.samples.size(), 2u);
  EXPECT_EQ(host.samples[0].samples, Played(first));
  EXPECT_EQ(host.samples[1].samples, Played(second));
  EXPECT_GE(host.samples[1].time_us - host.samples[0].time_us, 20000u) << "a reset before each";
}

TEST_F(QuitClipPlay, FaultsStopTheProgramWithGraphicsUp) {
  for (const testing_host::ClipFileCase& c : testing_host::ClipFileCases(QuitClipSize)) {
    SCOPED_TRACE(c.what);
    // Root, for one, can read a file whose permissions forbid it.
    if (!testing_host::HoldsForThisUser(c)) continue;
    std::vector<uint8_t> file;
    ASSERT_TRUE(
        testing_host::LayOutClipFile(c, "zvuk.wav", [&](size_t size) { file = WriteClip(size); }));
    host.console.clear();
    host.samples.clear();
    if (c.code == 0) {
      PlayQuitClip();
      EXPECT_EQ(host.console, "");
      ASSERT_EQ(host.samples.size(), 1u);
      EXPECT_EQ(host.samples[0].samples, Played(file));
      continue;
    }
    EXPECT_EQ(testing_host::StopCode(PlayQuitClip), c.code);
    EXPECT_TRUE(platform::GraphicsActive());
    EXPECT_TRUE(host.window_open);
    // Searching backwards from position 0 can match only there, so this tests the report's opening
    // and leaves the rest uncompared.
    EXPECT_EQ(host.console.rfind(testing_host::RuntimeErrorOpening(c.code), 0), 0u) << host.console;
    EXPECT_TRUE(host.samples.empty()) << "no sound is started";
    // A short file stops the program after its open, so the handle is closed here before the next
    // case.
    platform::CloseOpenHandles();
  }
}

TEST_F(QuitClipPlay, ReadOnlyFileIsPlayed) {
  std::vector<uint8_t> file = WriteClip(671);
  ASSERT_EQ(chmod("zvuk.wav", 0444), 0);
  PlayQuitClip();
  ASSERT_EQ(host.samples.size(), 1u);
  EXPECT_EQ(host.samples[0].samples, Played(file));
}

TEST_F(QuitClipPlay, NothingWithoutTheCardMode) {
  for (int16_t mode : {int16_t{0}, PcSpeaker, int16_t{-1}, int16_t{3}}) {
    SCOPED_TRACE(mode);
    SoundMode = mode;
    for (bool file_there : {false, true}) {
      // The previous mode left a file without permissions, which WriteClip could not reopen for
      // most users.
      std::filesystem::remove("zvuk.wav");
      if (file_there) {
        WriteClip(671);
        ASSERT_EQ(chmod("zvuk.wav", 0000), 0);  // touching it would fail for most users
      }
      PlayQuitClip();
      EXPECT_EQ(host.console, "");
      EXPECT_TRUE(host.samples.empty());
      EXPECT_EQ(ResetPort, 0) << "the card is left alone";
      // A read would show here: the file's second byte is 29.
      std::vector<uint8_t> zero(QuitClipSize, 0);
      EXPECT_EQ(std::vector<uint8_t>(QuitClip, QuitClip + QuitClipSize), zero);
    }
  }
}

TEST_F(QuitClipPlay, CardThatStoppedAnsweringDoesNotHoldTheGame) {
  host.audio_available = false;  // the reset goes unanswered, every byte waits in vain
  WriteClip(671);
  PlayQuitClip();
  EXPECT_TRUE(host.samples.empty());
  EXPECT_EQ(host.console, "");
}

// The build's zvuk.wav: an 8-bit mono WAV at 11025 Hz whose first 671 bytes,
// all that is played, end in silence, so that the cut makes no click.
TEST(GameClip, QuitClipFileIsAWavThatEndsQuietly) {
  std::ifstream in(std::filesystem::path(GAME_DIR) / "zvuk.wav", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Must stop the test, since the checks below index the file up to byte 670.
  ASSERT_GE(file.size(), QuitClipSize);
  auto le = [&](size_t at, int bytes) {
    uint32_t v = 0;
    // Goes from the highest byte down: 11 2B 00 00 in hex gives 0, 0, 43, then 43 * 256 + 17 =
    // 11025.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | file[at + static_cast<size_t>(i)];
    return v;
  };
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(20, 2), 1u);  // PCM
  EXPECT_EQ(le(22, 2), 1u);  // mono
  EXPECT_EQ(le(24, 4), 11025u);
  EXPECT_EQ(le(34, 2), 8u);
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(le(40, 4), file.size() - 44);
  EXPECT_EQ(le(4, 4), file.size() - 8);
  // Bytes 621 to 670 must be 127 to 129, as 128 is the midpoint of unsigned 8-bit samples.
  for (size_t i = QuitClipSize - 50; i < QuitClipSize; ++i) {
    EXPECT_NEAR(file[i], 128, 1) << "byte " << i;
  }
}
