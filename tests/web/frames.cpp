// Plays a few scripted games as the desktop build runs them and writes what
// each left behind, for the browser build's test to compare the page with.
// Usage: pulvaneta_frames OUT_FOLDER, run in the game folder. For each game
// NAME: NAME.idx, the last screen shown (640 x 480 palette indices, row by
// row; none when graphics never opened), and NAME.json, its console output,
// exit code and sound counts.
#include <cstdio>
#include <string>
#include <vector>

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
// The points the browser test uses.
constexpr Step kTile88 = {Step::Click, 350, 430};
constexpr Step kAbout = {Step::Click, 495, 370};
constexpr Step kOk = {Step::Click, 280, 290};
constexpr Step kAway = {Step::Move, 20, 470};
constexpr Step kQuit = {Step::Click, 495, 430};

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
  return 0;
}
