// Plays a few scripted games as the desktop build runs them and writes what
// each left behind, for the browser build's test to compare the page with.
// Usage: pulvaneta_frames OUT_FOLDER, run in the game folder. For each game
// NAME: NAME.idx, the last screen shown (640 x 480 palette indices, row by
// row; none when graphics never opened), and NAME.json, its console output,
// exit code and sound counts. Besides: points.json, the points the games
// click, by name; window.json, the mouse cursor as the window draws it and the
// PC codes the window gives for a few keys.
#include <cstdio>
#include <string>
#include <vector>

#include "host_common/frame_convert.h"
#include "host_common/pc_keys.h"
#include "tests/screen_points.h"
#include "tests/scripted_host.h"

namespace {

using testing_host::ScriptedHost;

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
struct NamedPoint {
  const char* name;
  Step step;
};
constexpr NamedPoint kPoints[] = {
    {"tile88", kTile88}, {"about", kAbout}, {"ok", kOk}, {"away", kAway}, {"quit", kQuit},
};

// Keys whose PC codes the page must give as the window does, by the DOM's
// name and the USB HID usage the window gets from SDL.
struct WindowKey {
  const char* name;  // as the browser test presses it
  const char* dom_code;
  int usage;
  host::KeyModifiers modifiers;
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

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

std::string Point(int16_t x, int16_t y) {
  return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
}

std::string PointsJson() {
  std::string json = "{";
  for (const NamedPoint& point : kPoints) {
    if (json.size() > 1) json += ", ";
    json += "\"" + std::string(point.name) + "\": " + Point(point.step.x, point.step.y);
  }
  return json + "}\n";
}

// The cursor as the window draws it at the top left of a frame: a row of
// palette digits per pixel row, '.' where the frame shows through.
std::string CursorRows() {
  constexpr uint8_t kUntouched = 0xFF;
  std::vector<uint8_t> pixels(platform::kScreenWidth * platform::kScreenHeight, kUntouched);
  host::PixelTarget target{pixels.data(), platform::kScreenWidth, platform::kScreenWidth,
                           platform::kScreenHeight, 1};
  host::ColorTable identity;
  for (uint32_t i = 0; i < 16; ++i) identity.mapped[i] = i;
  host::DrawCursor(platform::CursorState{true, 0, 0}, identity, host::Letterbox{}, target);
  std::string rows;
  for (int y = 0; y < host::kCursorHeight; ++y) {
    rows += rows.empty() ? "\"" : ", \"";
    for (int x = 0; x < host::kCursorWidth; ++x) {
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
    host::KeyResult codes = host::TranslateKeyDown(key.usage, 0, key.modifiers);
    if (!keys.empty()) keys += ", ";
    keys += "{\"name\": \"" + std::string(key.name) + "\", \"code\": \"" + key.dom_code +
            "\", \"char\": " + std::to_string(codes.char_code) +
            ", \"scan\": " + std::to_string(codes.scan_code) + "}";
  }
  return "{\"cursor\": [" + CursorRows() + "], \"keys\": [" + keys + "]}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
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
        !WriteFile(base + ".idx", host.presented.data(), host.presented.size())) {
      std::fprintf(stderr, "%s: cannot write the screen\n", game.name);
      return 1;
    }
    std::string json = "{\"console\": " + Quoted(host.console) +
                       ", \"exit\": " + std::to_string(exit_code) +
                       ", \"tones\": " + std::to_string(host.tones.size()) +
                       ", \"samples\": " + std::to_string(host.samples.size()) + "}\n";
    if (!WriteFile(base + ".json", json.data(), json.size())) {
      std::fprintf(stderr, "%s: cannot write the record\n", game.name);
      return 1;
    }
  }
  for (const auto& [name, json] :
       {std::pair{"points.json", PointsJson()}, std::pair{"window.json", WindowJson()}}) {
    if (!WriteFile(folder + "/" + name, json.data(), json.size())) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
