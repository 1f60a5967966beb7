// Faults the game must survive, each run as a whole program on the scripted
// host: the window closed and Ctrl-C from every loop, the focus lost with a
// button held, a console that takes no more bytes, the end of standard input
// at the prompt, and game files that are missing, short, unreadable or
// folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "shell/about.h"
#include "support/board_helpers.h"
#include "support/game_texts.h"
#include "support/screen_points.h"
#include "support/scripted_host.h"

using platform::HostEventKind;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

// A tile far from the hole, the two push buttons, a spot inside the About box
// away from its OK button, the OK button, and tile 88 in the extra cell, next
// to the hole.
constexpr ScreenPoint kFarTile{150, 150};
using screen_points::kAboutButton;
using screen_points::kQuitButton;
constexpr ScreenPoint kInsideAboutBox{200, 150};
using screen_points::kOkButton;
using screen_points::kTile88;

using Script = std::function<void(ScriptedHost&)>;
using game_texts::kBreak;
using game_texts::kCardLine;
using game_texts::kExitLines;
using game_texts::kPrompt;

void MoveTo(ScriptedHost& host, uint64_t ms, ScreenPoint p) {
  host.MoveTo(ms, p.x, p.y);
}
void Press(ScriptedHost& host, uint64_t ms, ScreenPoint p) {
  host.Press(ms, p.x, p.y);
}
void Click(ScriptedHost& host, uint64_t ms, ScreenPoint p) {
  host.Click(ms, p.x, p.y);
}

// The About box opened at 100 ms.
void OpenAbout(ScriptedHost& host) {
  Click(host, 100, kAboutButton);
}

}  // namespace

// The window's close button ends the game at once from every loop, as
// Ctrl-Break does, whatever the loop is waiting for.
TEST(CloseButton, EndsTheGameAtOnceFromEveryLoop) {
  struct Case {
    const char* loop;
    Script lead_in;
    uint64_t close_ms;
    int16_t moves;
  };
  const Case cases[] = {
      {"main loop", [](ScriptedHost& h) { MoveTo(h, 100, kFarTile); }, 1000, 0},
      {"about button highlighted", [](ScriptedHost& h) { MoveTo(h, 100, kAboutButton); }, 1000, 0},
      {"quit button highlighted", [](ScriptedHost& h) { MoveTo(h, 100, kQuitButton); }, 1000, 0},
      {"about button held", [](ScriptedHost& h) { Press(h, 100, kAboutButton); }, 1000, 0},
      {"quit button held", [](ScriptedHost& h) { Press(h, 100, kQuitButton); }, 1000, 0},
      {"the 50 ms after a button's release", OpenAbout, 120, 0},
      {"About box open",
       [](ScriptedHost& h) {
         OpenAbout(h);
         MoveTo(h, 300, kInsideAboutBox);
       },
       1000, 0},
      {"OK button highlighted",
       [](ScriptedHost& h) {
         OpenAbout(h);
         MoveTo(h, 300, kOkButton);
       },
       1000, 0},
      {"OK button held",
       [](ScriptedHost& h) {
         OpenAbout(h);
         Press(h, 300, kOkButton);
       },
       1000, 0},
      {"release awaited on a tile", [](ScriptedHost& h) { Press(h, 100, kFarTile); }, 1000, 0},
      {"release awaited on a tile next to the hole",
       [](ScriptedHost& h) { Press(h, 100, kTile88); }, 1000, 0},
      {"the click of a move", [](ScriptedHost& h) { Click(h, 100, kTile88); }, 105, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    ScriptedHost host;
    c.lead_in(host);
    host.Simple(c.close_ms, HostEventKind::CloseRequested);
    EXPECT_EQ(RunScenario(host), 255);
    EXPECT_EQ(host.now_us, c.close_ms * 1000) << "ended when the close came";
    EXPECT_EQ(host.console, std::string(kCardLine) + kBreak);
    EXPECT_EQ(host.shutdown_code, 255);
    EXPECT_FALSE(host.window_open);
    EXPECT_EQ(MoveCount, c.moves);
    board_helpers::ExpectBoardIsWhole();
  }
}

// Ctrl-C in graphics mode (SIGINT, or Ctrl-C in the window) ends the game at
// the program's next look at the keyboard: at once in the main loop, after
// the release or the About box in the loops that read no keys.
TEST(Interrupt, EndsTheGameAtTheNextLookAtTheKeyboard) {
  struct Case {
    const char* loop;
    Script script;
    uint64_t end_ms;
  };
  const Case cases[] = {
      {"main loop", [](ScriptedHost& h) { MoveTo(h, 100, kFarTile); }, 1000},
      {"release awaited",
       [](ScriptedHost& h) {
         Press(h, 100, kFarTile);
         h.Release(2000, kFarTile.x, kFarTile.y);
       },
       2000},
      {"About box open",
       [](ScriptedHost& h) {
         OpenAbout(h);
         MoveTo(h, 300, kInsideAboutBox);
         Click(h, 2000, kOkButton);
         MoveTo(h, 2100, kFarTile);
       },
       2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    ScriptedHost host;
    c.script(host);
    host.Simple(1000, HostEventKind::Break);
    EXPECT_EQ(RunScenario(host), 255);
    EXPECT_GE(host.now_us, c.end_ms * 1000);
    EXPECT_LE(host.now_us, c.end_ms * 1000 + 100'000) << "ended soon after";
    EXPECT_EQ(host.console, std::string(kCardLine) + kBreak);
    EXPECT_FALSE(host.window_open);
  }
}

// At the prompt (no sound output), Ctrl-C and the end of standard input end
// the program as Ctrl-Break did; with a sound output there is no prompt, and
// a standard input that has ended (a desktop launch: /dev/null) changes nothing.
TEST(Prompt, InterruptAndEndOfInputStopWithCaretC) {
  struct Case {
    const char* what;
    Script script;
  };
  const Case cases[] = {
      {"Ctrl-C", [](ScriptedHost& h) { h.Simple(100, HostEventKind::Break); }},
      {"end of input", [](ScriptedHost& h) { h.TerminalEnd(100); }},
      {"end of input before the prompt", [](ScriptedHost& h) { h.TerminalEnd(0); }},
      {"keys that answer nothing, then the end",
       [](ScriptedHost& h) {
         h.TerminalBytes(50, "xy\x1b[A\r");
         h.TerminalEnd(100);
       }},
      {"a lone Escape, then the end",
       [](ScriptedHost& h) {
         h.TerminalBytes(50, "\x1b");
         h.TerminalEnd(60);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host;
    host.audio_available = false;
    c.script(host);
    EXPECT_EQ(RunScenario(host), 255);
    EXPECT_EQ(host.console, std::string(kPrompt) + kBreak);
    EXPECT_EQ(host.window_opens, 0);
  }

  ScriptedHost host;
  host.TerminalEnd(0);
  host.Escape(500);
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
}

// The focus lost while the left button is held lets it go: the loop that
// waits for the release goes on as after a release there (the quit button
// quits), and play goes on.
TEST(FocusLost, WithTheButtonHeldCountsAsItsRelease) {
  struct Case {
    const char* where;
    Script script;
    int16_t moves;
  };
  const Case cases[] = {
      {"on a tile next to the hole",
       [](ScriptedHost& h) {
         Press(h, 100, kTile88);
         h.Simple(300, HostEventKind::FocusLost);
         h.Escape(500);
       },
       1},
      {"on a tile far from the hole, then a move",
       [](ScriptedHost& h) {
         Press(h, 100, kFarTile);
         h.Simple(300, HostEventKind::FocusLost);
         Click(h, 400, kTile88);
         h.Escape(500);
       },
       1},
      {"on the quit button: it quits",
       [](ScriptedHost& h) {
         Press(h, 100, kQuitButton);
         h.Simple(300, HostEventKind::FocusLost);
       },
       0},
      {"on OK: the box closes",
       [](ScriptedHost& h) {
         OpenAbout(h);
         Press(h, 300, kOkButton);
         h.Simple(400, HostEventKind::FocusLost);
         MoveTo(h, 500, kFarTile);
         h.Escape(600);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ScriptedHost host;
    c.script(host);
    EXPECT_EQ(RunScenario(host), 0);
    EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
    EXPECT_EQ(MoveCount, c.moves);
    board_helpers::ExpectBoardIsWhole();
    EXPECT_TRUE(platform::MouseCursor().visible) << "every hide had its show";
  }
}

namespace {

// Standard output that takes a number of bytes and then fails, as a closed
// stdout (none) or a pipe whose reader has gone after the first line.
class ClosingConsoleHost : public ScriptedHost {
 public:
  size_t bytes_taken_before_failing = 0;
  bool ConsoleOut(const char* bytes, size_t count) override {
    if (console.size() + count > bytes_taken_before_failing) return false;
    return ScriptedHost::ConsoleOut(bytes, count);
  }
};

}  // namespace

// A console that cannot be written to ends the program with the device's
// write fault, 160, wherever the write comes: at the probe, the prompt, or
// the exit lines after play.
TEST(Console, WriteThatFailsEndsWithTheWriteFault) {
  struct Case {
    const char* what;
    bool audio;
    size_t taken;
    int window_opens;
  };
  const Case cases[] = {
      {"closed: the probe's line", true, 0, 0},
      {"reader gone after the first line: the exit lines", true, sizeof kCardLine - 1, 1},
      {"closed: the prompt", false, 0, 0},
      {"reader gone after the prompt: its answer", false, sizeof kPrompt - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClosingConsoleHost host;
    host.audio_available = c.audio;
    host.bytes_taken_before_failing = c.taken;
    host.TerminalBytes(100, "p");
    host.Escape(500);
    EXPECT_EQ(RunScenario(host), 160);
    EXPECT_EQ(host.console.size(), c.taken);
    EXPECT_EQ(host.window_opens, c.window_opens);
    EXPECT_FALSE(host.window_open);
    EXPECT_EQ(host.shutdown_code, 160);
  }
}

namespace {

enum class Fault { Missing, Short, Unreadable, Folder };

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::Missing:
      return "missing";
    case Fault::Short:
      return "short";
    case Fault::Unreadable:
      return "unreadable";
    case Fault::Folder:
      return "a folder";
  }
  return "";
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the game folder's data files in a folder of its own, readable by
// everyone, in which one file can be spoiled. The program runs there, as a
// user without privileges when the tests run as root, who reads everything.
class GameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pulvaneta-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    std::filesystem::current_path(dir_);
    if (geteuid() == 0 && !CanBecomeNobody()) {
      GTEST_SKIP() << "root cannot become the user nobody here (a user namespace without it)";
    }
  }

  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Every data file as the game folder has it.
  void LayAll() {
    for (const char* file :
         {"tuk.wav", "zvuk.wav", "triplex.jhf", "small.jhf", "sans.jhf", "script.jhf"}) {
      std::filesystem::remove_all(file);
      std::ofstream(file, std::ios::binary) << FileBytes(std::filesystem::path(GAME_DIR) / file);
      chmod(file, 0644);
    }
  }

  // Every data file as the game folder has it, but name spoiled by fault; a
  // short file keeps its first short_length bytes.
  void LaySpoiled(const char* name, Fault fault, size_t short_length) {
    LayAll();
    std::string bytes = FileBytes(name);
    std::filesystem::remove(name);
    switch (fault) {
      case Fault::Missing:
        break;
      case Fault::Short:
        std::ofstream(name, std::ios::binary) << bytes.substr(0, short_length);
        break;
      case Fault::Unreadable:
        std::ofstream(name, std::ios::binary) << bytes;
        chmod(name, 0);
        break;
      case Fault::Folder:
        std::filesystem::create_directory(name);
        break;
    }
  }

  // Whether root can take the user nobody and come back.
  static bool CanBecomeNobody() {
    if (setegid(kNobody) != 0) return false;
    bool became = seteuid(kNobody) == 0;
    bool back = (!became || seteuid(0) == 0) && setegid(0) == 0;
    return became && back;
  }

  // Runs the program without root's right to read every file.
  int RunUnprivileged(ScriptedHost& host) {
    bool root = geteuid() == 0;
    if (root && (setegid(kNobody) != 0 || seteuid(kNobody) != 0)) {
      ADD_FAILURE() << "cannot take the user nobody";
      return -1;
    }
    int code = -1;
    try {
      code = RunScenario(host);
    } catch (...) {
      if (root && (seteuid(0) != 0 || setegid(0) != 0)) ADD_FAILURE() << "cannot be root again";
      throw;
    }
    if (root && (seteuid(0) != 0 || setegid(0) != 0)) ADD_FAILURE() << "cannot be root again";
    return code;
  }

  static constexpr uid_t kNobody = 65534;
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

const Fault kFaults[] = {Fault::Missing, Fault::Short, Fault::Unreadable, Fault::Folder};

std::string Report(int code, const char* location) {
  char report[40];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:%s.\r\n", code, location);
  return report;
}

int FaultCode(Fault fault) {
  switch (fault) {
    case Fault::Missing:
      return 2;
    case Fault::Short:
      return 100;
    case Fault::Unreadable:
    case Fault::Folder:
      return 5;
  }
  return 0;
}

// Where the report says the program stopped: the read for a short file, the
// open otherwise.
const char* FaultLocation(Fault fault) {
  return fault == Fault::Short ? "0A5C" : "0A21";
}

// Keeps the frame shown at a given moment.
class SnapshotHost : public ScriptedHost {
 public:
  uint64_t snapshot_us = 0;
  std::vector<uint8_t> snapshot;
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    if (snapshot.empty() && now_us >= snapshot_us && presents > 0) snapshot = presented;
    return ScriptedHost::WaitEvent(event, timeout_us);
  }
};

}  // namespace

// The knock clip is read at start-up and the quit clip when the About box
// opens: a fault in either stops the program with its report.
TEST_F(GameFiles, ClipFaultStopsWithItsReport) {
  struct Clip {
    const char* name;
    size_t length;
    int window_opens;
  };
  const Clip clips[] = {{"tuk.wav", 4093, 0}, {"zvuk.wav", 671, 1}};
  for (const Clip& clip : clips) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(std::string(clip.name) + " " + FaultName(fault));
      LaySpoiled(clip.name, fault, clip.length - 1);
      ScriptedHost host;
      OpenAbout(host);
      int code = RunUnprivileged(host);
      EXPECT_EQ(code, FaultCode(fault));
      EXPECT_EQ(host.console,
                std::string(kCardLine) + Report(FaultCode(fault), FaultLocation(fault)));
      EXPECT_EQ(host.window_opens, clip.window_opens);
      EXPECT_FALSE(host.window_open);
    }
  }
}

// A font that cannot be used is drawn as the 8 x 8 font: whatever is wrong
// with its file, the screen is the one shown without the file, and the game
// plays on.
TEST_F(GameFiles, FontFaultDrawsAsWithoutTheFile) {
  auto run = [this](const char* font, Fault fault) {
    LaySpoiled(font, fault, 2000);
    SnapshotHost host;
    host.snapshot_us = 500'000;  // the About box open over the board and the panel
    OpenAbout(host);
    MoveTo(host, 300, kInsideAboutBox);
    Click(host, 600, kOkButton);
    MoveTo(host, 700, kFarTile);
    host.Escape(800);
    EXPECT_EQ(RunUnprivileged(host), 0);
    EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
    return host.snapshot;
  };
  LayAll();
  SnapshotHost whole;
  whole.snapshot_us = 500'000;
  OpenAbout(whole);
  MoveTo(whole, 300, kInsideAboutBox);
  whole.idle_limit_us = 300'000;
  EXPECT_THROW(RunUnprivileged(whole), testing_host::ScriptExhausted);

  for (const char* font : {"triplex.jhf", "small.jhf", "sans.jhf", "script.jhf"}) {
    std::vector<uint8_t> without = run(font, Fault::Missing);
    ASSERT_FALSE(without.empty());
    EXPECT_NE(without, whole.snapshot) << font << " is drawn in that frame";
    for (Fault fault : {Fault::Short, Fault::Unreadable, Fault::Folder}) {
      SCOPED_TRACE(std::string(font) + " " + FaultName(fault));
      EXPECT_TRUE(run(font, fault) == without);
    }
  }
}
