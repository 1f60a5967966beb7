// The clip files, tuk.wav and zvuk.wav, of any size and content, missing, a
// folder, a dangling or looping link, or without read permission, at each
// point where the game reads them: the knock clip at start-up, the clip when
// the About box opens and when the quit button quits, each read with the
// file as it stands then. The game either plays the first 671 bytes of the
// clip as they are, or stops with the run-time error of the fault, and never
// leaves a file open.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos.h"
#include "shell/probe_sound.h"
#include "sound/quit_clip.h"
#include "sound/sound_mode.h"
#include "support/scripted_host.h"

namespace {

constexpr char kKnockFile[] = "tuk.wav";
constexpr char kClipFile[] = "zvuk.wav";
constexpr size_t kMaxFileBytes = 8192;
constexpr int kMaxActions = 6;

// How a clip file stands when the game opens it.
struct FileState {
  enum Kind : uint8_t { Missing, Regular, Folder, DanglingLink, LoopingLink, Unreadable, Kinds };
  Kind kind = Missing;
  std::vector<uint8_t> bytes;  // of a regular or unreadable file
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // A kind, then for a file: its size (2 bytes) and two bytes that make its
  // content, every byte different from its neighbours.
  FileState File() {
    FileState state;
    state.kind = static_cast<FileState::Kind>(Byte() % FileState::Kinds);
    if (state.kind == FileState::Regular || state.kind == FileState::Unreadable) {
      size_t length = (Byte() | Byte() << 8) % (kMaxFileBytes + 1);
      uint8_t first = Byte(), step = static_cast<uint8_t>(Byte() | 1);
      state.bytes.resize(length);
      for (size_t i = 0; i < length; ++i) state.bytes[i] = static_cast<uint8_t>(first + i * step);
    }
    return state;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void Make(const char* name, const FileState& state) {
  std::error_code ignored;
  std::filesystem::remove_all(name, ignored);
  bool made = true;
  switch (state.kind) {
    case FileState::Missing:
      break;
    case FileState::Folder:
      made = std::filesystem::create_directory(name, ignored);
      break;
    case FileState::DanglingLink:
      made = symlink("nothing-here", name) == 0;
      break;
    case FileState::LoopingLink:
      made = symlink(name, name) == 0;
      break;
    default: {
      std::FILE* file = std::fopen(name, "wb");
      made = file != nullptr &&
             std::fwrite(state.bytes.data(), 1, state.bytes.size(), file) == state.bytes.size();
      if (file != nullptr) made = std::fclose(file) == 0 && made;
      if (state.kind == FileState::Unreadable) made = made && chmod(name, 0) == 0;
    }
  }
  if (!made) fuzz_support::Fault(std::string("cannot make ") + name);
}

// The run-time error number that reading the first `wanted` bytes of the
// file gives, 0 when it reads cleanly.
uint16_t ReadError(const FileState& state, size_t wanted) {
  switch (state.kind) {
    case FileState::Missing:
    case FileState::DanglingLink:
      return platform::kFileNotFound;
    case FileState::LoopingLink:
      return platform::kPathNotFound;
    case FileState::Folder:
      return platform::kFileAccessDenied;
    case FileState::Unreadable:
      // Permissions do not hold the superuser back.
      if (geteuid() != 0) return platform::kFileAccessDenied;
      break;
    default:
      break;
  }
  return state.bytes.size() < wanted ? platform::kDiskReadError : 0;
}

// The clip file changes when the clock passes a given time: at the first
// event of the action that reads it.
class ClipHost : public testing_host::ScriptedHost {
 public:
  struct Change {
    uint64_t time_us;
    FileState state;
  };
  std::vector<Change> changes;

  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    bool got = ScriptedHost::WaitEvent(event, timeout_us);
    while (next_ < changes.size() && changes[next_].time_us <= now_us) {
      Make(kClipFile, changes[next_++].state);
    }
    return got;
  }

 private:
  size_t next_ = 0;
};

// Screen points of the About button, the quit button, the OK button and a
// spot on the board away from all of them.
constexpr int16_t kAboutX = 495, kAboutY = 370;
constexpr int16_t kQuitX = 495, kQuitY = 430;
constexpr int16_t kOkX = 280, kOkY = 290;
constexpr int16_t kAwayX = 100, kAwayY = 100;
constexpr uint64_t kActionMs = 1000;

void ClickButton(ClipHost& host, uint64_t t, int16_t x, int16_t y) {
  host.MoveTo(t, x, y);
  host.Press(t + 50, x, y);
  host.Release(t + 100, x, y);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::EnterFreshFolder();
  return 0;
}

// A byte for the machine (bit 0: no sound card), the knock file, then up to
// six actions: a byte (the About box, the quit button, Escape) and, for the
// first two, the clip file as it stands when the action reads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  bool card = (in.Byte() & 1) == 0;
  FileState knock = in.File();
  Make(kKnockFile, knock);
  Make(kClipFile, FileState{});

  ClipHost host;
  host.audio_available = card;
  // Without a card the start-up prompt asks; P goes on with the speaker.
  host.TerminalBytes(10, "p");

  // What the game must do.
  int expected_code = 0;
  std::vector<std::vector<uint8_t>> expected_clips;
  bool ended = false;
  if (card) {
    if (uint16_t error = ReadError(knock, KnockClipSize)) {
      expected_code = error;
      ended = true;
    }
  }
  uint64_t t = kActionMs;
  for (int i = 0; i < kMaxActions && !ended && !in.AtEnd(); ++i, t += kActionMs) {
    uint8_t action = in.Byte() % 3;
    if (action == 2) {
      host.Escape(t);
      ended = true;
      break;
    }
    FileState clip = in.File();
    bool quits = action == 1;
    if (card) {
      if (uint16_t error = ReadError(clip, QuitClipSize)) {
        expected_code = error;
        ended = true;
      } else {
        expected_clips.emplace_back(clip.bytes.begin(), clip.bytes.begin() + QuitClipSize);
      }
    }
    host.changes.push_back(ClipHost::Change{t * 1000, std::move(clip)});
    if (quits) {
      ClickButton(host, t, kQuitX, kQuitY);
      ended = true;
    } else {
      ClickButton(host, t, kAboutX, kAboutY);
      ClickButton(host, t + 300, kOkX, kOkY);
      host.MoveTo(t + 600, kAwayX, kAwayY);
    }
  }
  if (!ended) host.Escape(t);

  int descriptors = fuzz_support::OpenDescriptors();
  int code = -1;
  try {
    code = testing_host::RunScenario(host);
  } catch (const testing_host::ScriptExhausted& hang) {
    fuzz_support::Fault(std::string("the game hangs: ") + hang.what());
  } catch (const testing_host::ProgramSpins& spin) {
    fuzz_support::Fault(std::string("the game spins: ") + spin.what());
  }
  FUZZ_CHECK(code == expected_code,
             "exit code " + std::to_string(code) + ", not " + std::to_string(expected_code));
  char report[32];
  std::snprintf(report, sizeof report, "Runtime error %03d at ", expected_code);
  bool reported = host.console.find("Runtime error ") != std::string::npos;
  FUZZ_CHECK(reported == (expected_code != 0), "a report without a fault, or a fault without one");
  if (expected_code != 0)
    FUZZ_CHECK(host.console.find(report) != std::string::npos, "the wrong report");
  FUZZ_CHECK(host.samples.size() == expected_clips.size(),
             std::to_string(host.samples.size()) + " clips played, not " +
                 std::to_string(expected_clips.size()));
  for (size_t i = 0; i < expected_clips.size(); ++i) {
    FUZZ_CHECK(host.samples[i].samples == expected_clips[i],
               "clip " + std::to_string(i) + " is not the file's first bytes");
  }
  FUZZ_CHECK(fuzz_support::OpenDescriptors() == descriptors, "a file left open");
  return 0;
}
