// What the real game and the page should show: plays scripted input on the
// scripted host, in the game folder, and writes what the run left behind,
// for the end-to-end tests (a run of steps) and the browser test (a few
// named games). The points the runs click are named in screen_points.h.
//
// Usage: pulvaneta_frames OUT_PREFIX [--no-window] [--no-audio]
// [--keys-instead] [STEP...]: without a window or sound output on the
// machine; with a window that answers the start-up question once standard
// input has ended (its keys are the "key" steps); and the steps
//   wait MS          later steps come MS milliseconds later (the first at 1000)
//   click P          move there, press and release the left button
//   move P | press P | release P
//   key CHAR [SCAN]  a key in the window, as PC codes
//   escape
//   type TEXT        bytes on standard input (text mode)
//   eof              the end of standard input
//   break            Ctrl-C
// where a point P is X Y or a name of screen_points (tile88, about, quit,
// ok, away). Writes OUT_PREFIX.ppm (when graphics opened, or the text
// screen when the window showed it and graphics never opened),
// OUT_PREFIX.console, and OUT_PREFIX.info with the lines "exit CODE" (or
// "exit running" when the game still waited at the end of the steps) and
// "cursor X Y VISIBLE".
//
// pulvaneta_frames --point NAME prints the point's X Y.
//
// pulvaneta_frames --games OUT_FOLDER plays the browser test's games. For
// each game NAME: NAME.idx, the last screen shown (640 x 480 palette indices,
// row by row; none when graphics never opened), and NAME.json, its console
// output, exit code and sound counts. Besides: points.json, the named points;
// window.json, the mouse cursor as the window draws it and the PC codes the
// window gives for a few keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/frame_convert.h"
#include "common/pc_keys.h"
#include "common/text_screen.h"
#include "platform/graph.h"
#include "platform/video.h"
#include "support/screen_points.h"
#include "support/scripted_host.h"

namespace {

using testing_host::ScriptedHost;

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The points by the names the scripts use.
struct NamedPoint {
  const char* name;
  ScreenPoint at;
};
constexpr NamedPoint kPoints[] = {
    {"tile88", screen_points::kTile88},   {"about", screen_points::kAboutButton},
    {"ok", screen_points::kOkButton},     {"away", screen_points::kAway},
    {"quit", screen_points::kQuitButton},
};

const NamedPoint* FindPoint(const char* name) {
  for (const NamedPoint& point : kPoints) {
    if (std::strcmp(point.name, name) == 0) return &point;
  }
  return nullptr;
}

int16_t Number(const char* text) {
  return static_cast<int16_t>(std::strtol(text, nullptr, 0));
}

bool IsNumber(const char* text) {
  return text[0] != 0 && std::strspn(text, "-0123456789") == std::strlen(text);
}

// How long a click holds the button.
constexpr uint64_t kClickMs = 100;

// What the player does in graphics mode, one step a second.
struct Step {
  enum Kind { Click, Move } kind;
  int16_t x, y;
};
// The points the games click, which the browser test clicks too.
constexpr Step kTile88 = {Step::Click, screen_points::kTile88.x, screen_points::kTile88.y};
constexpr Step kAbout = {Step::Click, screen_points::kAboutButton.x, screen_points::kAboutButton.y};
constexpr Step kOk = {Step::Click, screen_points::kOkButton.x, screen_points::kOkButton.y};
constexpr Step kAway = {Step::Move, screen_points::kAway.x, screen_points::kAway.y};
constexpr Step kQuit = {Step::Click, screen_points::kQuitButton.x, screen_points::kQuitButton.y};

// Keys whose PC codes the page must give as the window does, by the DOM's
// name and the USB HID usage the window gets from SDL.
struct WindowKey {
  const char* name;  // as the browser test presses it
  const char* dom_code;
  int usage;
  hosts::common::KeyModifiers modifiers;
};
const WindowKey kWindowKeys[] = {
    {"Control+ArrowLeft", "ArrowLeft", 80, {.ctrl = true}},
    {"Alt+ArrowDown", "ArrowDown", 81, {.alt = true}},
    {"F12", "F12", 69, {}},
};

struct Game {
  const char* name;
  bool audio;
  const char* typed;  // keys at the start-up prompt
  std::vector<Step> steps;
};

const Game kGames[] = {
    {"start", true, "", {}},
    {"moved", true, "", {kTile88}},
    {"about", true, "", {kTile88, kAbout}},
    {"closed", true, "", {kTile88, kAbout, kOk, kAway}},
    {"quit", true, "", {kQuit}},
    {"speaker", false, "xp", {}},
    {"declined", false, "k", {}},
};

// A JSON string of console bytes.
std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Point(int16_t x, int16_t y) {
  return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
}

std::string PointsJson() {
  std::string json = "{";
  for (const NamedPoint& point : kPoints) {
    if (json.size() > 1) json += ", ";
    json += "\"" + std::string(point.name) + "\": " + Point(point.at.x, point.at.y);
  }
  return json + "}\n";
}

// The cursor as the window draws it at the top left of a frame: a row of
// palette digits per pixel row, '.' where the frame shows through.
std::string CursorRows() {
  constexpr uint8_t kUntouched = 0xFF;
  std::vector<uint8_t> pixels(platform::kScreenWidth * platform::kScreenHeight, kUntouched);
  hosts::common::PixelTarget target{pixels.data(), platform::kScreenWidth, platform::kScreenWidth,
                                    platform::kScreenHeight, 1};
  hosts::common::ColorTable identity;
  for (uint32_t i = 0; i < 16; ++i) identity.mapped[i] = i;
  hosts::common::DrawCursor(platform::CursorState{true, 0, 0}, identity, hosts::common::Letterbox{},
                            target);
  std::string rows;
  for (int y = 0; y < hosts::common::kCursorHeight; ++y) {
    rows += rows.empty() ? "\"" : ", \"";
    for (int x = 0; x < hosts::common::kCursorWidth; ++x) {
      uint8_t p = pixels[y * platform::kScreenWidth + x];
      rows += p == kUntouched ? '.' : "0123456789abcdef"[p & 15];
    }
    rows += "\"";
  }
  return rows;
}

std::string WindowJson() {
  std::string keys;
  for (const WindowKey& key : kWindowKeys) {
    hosts::common::KeyResult codes = hosts::common::TranslateKeyDown(key.usage, 0, key.modifiers);
    if (!keys.empty()) keys += ", ";
    keys += "{\"name\": \"" + std::string(key.name) + "\", \"code\": \"" + key.dom_code +
            "\", \"char\": " + std::to_string(codes.char_code) +
            ", \"scan\": " + std::to_string(codes.scan_code) + "}";
  }
  return "{\"cursor\": [" + CursorRows() + "], \"keys\": [" + keys + "]}\n";
}

// The browser test's games and what they left behind, into folder.
int PlayGames(const std::string& folder) {
  for (const Game& game : kGames) {
    ScriptedHost host;
    host.audio_available = game.audio;
    host.TerminalBytes(500, game.typed);
    uint64_t t = 1000;
    for (const Step& step : game.steps) {
      host.MoveTo(t, step.x, step.y);
      if (step.kind == Step::Click) {
        // Held for a moment, as a hand clicks.
        host.Press(t, step.x, step.y);
        host.Release(t + kClickMs, step.x, step.y);
      }
      t += 1000;
    }
    host.Escape(t);
    int exit_code = -1;
    try {
      exit_code = testing_host::RunScenario(host);
    } catch (const testing_host::ScriptExhausted&) {
      // Still running when the script ended (a modal box takes no key).
    }
    const std::string base = folder + "/" + game.name;
    if (!host.presented.empty() &&
        !WriteFile(base + ".idx", std::string(host.presented.begin(), host.presented.end()))) {
      std::fprintf(stderr, "%s: cannot write the screen\n", game.name);
      return 1;
    }
    std::string json = "{\"console\": " + Quoted(host.console) +
                       ", \"exit\": " + std::to_string(exit_code) +
                       ", \"tones\": " + std::to_string(host.tones.size()) +
                       ", \"samples\": " + std::to_string(host.samples.size()) + "}\n";
    if (!WriteFile(base + ".json", json)) {
      std::fprintf(stderr, "%s: cannot write the record\n", game.name);
      return 1;
    }
  }
  for (const auto& [name, json] :
       {std::pair{"points.json", PointsJson()}, std::pair{"window.json", WindowJson()}}) {
    if (!WriteFile(folder + "/" + name, json)) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}

// A run of steps and what it left behind, under prefix.
int RunSteps(const char* tool, const std::string& prefix, int argc, char** argv) {
  testing_host::ScriptedHost host;
  uint64_t t = 1000;
  for (int i = 0; i < argc; ++i) {
    std::string step = argv[i];
    int left = argc - i - 1;
    if (step == "--no-window") {
      host.window_available = false;
    } else if (step == "--no-audio") {
      host.audio_available = false;
    } else if (step == "--keys-instead") {
      host.keys_instead = true;
    } else if (step == "wait" && left >= 1) {
      t += static_cast<uint64_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if ((step == "click" || step == "move" || step == "press" || step == "release") &&
               left >= 1 && (FindPoint(argv[i + 1]) != nullptr || left >= 2)) {
      int16_t x = 0, y = 0;
      if (const NamedPoint* point = FindPoint(argv[i + 1])) {
        x = point->at.x;
        y = point->at.y;
        i += 1;
      } else {
        x = Number(argv[i + 1]);
        y = Number(argv[i + 2]);
        i += 2;
      }
      if (step == "click") host.Click(t, x, y);
      if (step == "move") host.MoveTo(t, x, y);
      if (step == "press") host.Press(t, x, y);
      if (step == "release") host.Release(t, x, y);
    } else if (step == "key" && left >= 1) {
      auto char_code = static_cast<uint8_t>(Number(argv[++i]));
      uint8_t scan_code = 0;
      if (left >= 2 && IsNumber(argv[i + 1])) {
        scan_code = static_cast<uint8_t>(Number(argv[++i]));
      }
      host.Key(t, char_code, scan_code);
    } else if (step == "escape") {
      host.Escape(t);
    } else if (step == "type" && left >= 1) {
      host.TerminalBytes(t, argv[++i]);
    } else if (step == "eof") {
      host.TerminalEnd(t);
    } else if (step == "break") {
      host.Simple(t, platform::HostEventKind::Break);
    } else {
      std::fprintf(stderr, "%s: bad step %s\n", tool, step.c_str());
      return 2;
    }
  }

  std::string exit_text = "running";
  try {
    exit_text = std::to_string(testing_host::RunScenario(host));
  } catch (const testing_host::ScriptExhausted&) {
    // The game waits for more: what it shows now is what the window shows.
  }

  std::vector<uint8_t> shown = host.presented;
  if (shown.empty() && host.keys_from_window) {
    // The window shows the text screen that the console's bytes made.
    hosts::common::TextScreen text;
    text.Write(host.console.data(), host.console.size());
    shown.resize(platform::kScreenWidth * platform::kScreenHeight);
    text.Render(shown.data());
  }
  if (!shown.empty()) {
    std::string ppm = "P6\n640 480\n255\n";
    for (uint8_t index : shown) {
      const platform::Rgb& rgb = platform::kVgaPalette[index & 15];
      ppm += static_cast<char>(rgb.r);
      ppm += static_cast<char>(rgb.g);
      ppm += static_cast<char>(rgb.b);
    }
    if (!WriteFile(prefix + ".ppm", ppm)) return 1;
  }
  const platform::CursorState& cursor = host.presented_cursor;
  std::string info = "exit " + exit_text + "\ncursor " + std::to_string(cursor.x) + " " +
                     std::to_string(cursor.y) + " " + (cursor.visible ? "1" : "0") + "\n";
  if (!WriteFile(prefix + ".console", host.console) || !WriteFile(prefix + ".info", info)) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--games") == 0) return PlayGames(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--point") == 0) {
    const NamedPoint* point = FindPoint(argv[2]);
    if (point == nullptr) return 2;
    std::printf("%d %d\n", point->at.x, point->at.y);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_PREFIX [STEP...] | --games OUT_FOLDER | --point NAME\n",
                 argv[0]);
    return 2;
  }
  return RunSteps(argv[0], argv[1], argc - 2, argv + 2);
}
