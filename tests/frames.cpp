// What the real game should show for a run: plays the same input on the
// scripted host, in the game folder, and writes the last frame shown as a
// PPM of the palette's colours, the console bytes, and a short record.
//
// Usage: e2e_expected OUT_PREFIX [--no-window] [--no-audio] [STEP...]: without
// a window or sound output on the machine, and the steps
//   wait MS          later steps come MS milliseconds later (the first at 1000)
//   click X Y        move there, press and release the left button
//   move X Y | press X Y | release X Y
//   key CHAR [SCAN]  a key in the window, as PC codes
//   escape
//   type TEXT        bytes on standard input (text mode)
//   eof              the end of standard input
//   break            Ctrl-C
// Writes OUT_PREFIX.ppm (when graphics opened), OUT_PREFIX.console, and
// OUT_PREFIX.info with the lines "exit CODE" (or "exit running" when the
// game still waited at the end of the steps) and "cursor X Y VISIBLE".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graph.h"
#include "tests/scripted_host.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

int16_t Number(const char* text) {
  return static_cast<int16_t>(std::strtol(text, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_PREFIX [STEP...]\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  testing_host::ScriptedHost host;
  uint64_t t = 1000;
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    int left = argc - i - 1;
    if (step == "--no-window") {
      host.window_available = false;
    } else if (step == "--no-audio") {
      host.audio_available = false;
    } else if (step == "wait" && left >= 1) {
      t += static_cast<uint64_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if ((step == "click" || step == "move" || step == "press" || step == "release") &&
               left >= 2) {
      int16_t x = Number(argv[i + 1]);
      int16_t y = Number(argv[i + 2]);
      i += 2;
      if (step == "click") host.Click(t, x, y);
      if (step == "move") host.MoveTo(t, x, y);
      if (step == "press") host.Press(t, x, y);
      if (step == "release") host.Release(t, x, y);
    } else if (step == "key" && left >= 1) {
      auto char_code = static_cast<uint8_t>(Number(argv[++i]));
      uint8_t scan_code = 0;
      if (left >= 2 && std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1])) {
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
      std::fprintf(stderr, "%s: bad step %s\n", argv[0], step.c_str());
      return 2;
    }
  }

  std::string exit_text = "running";
  try {
    exit_text = std::to_string(testing_host::RunScenario(host));
  } catch (const testing_host::ScriptExhausted&) {
    // The game waits for more: what it shows now is what the window shows.
  }

  if (!host.presented.empty()) {
    std::string ppm = "P6\n640 480\n255\n";
    for (uint8_t index : host.presented) {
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
