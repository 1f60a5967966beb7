// The ways a clip file the program reads can be wrong, or right, written once
// for the knock clip read at start-up and the quit clip read at each play.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_host {

struct ClipFileCase {
  const char* what;
  int size;  // -1: no file
  mode_t mode;
  int code;  // the run-time error's number, 0 when the clip loads
};

// Every case for a clip whose program reads its first clip_size bytes.
inline std::vector<ClipFileCase> ClipFileCases(int clip_size) {
  return {
      {"missing", -1, 0644, 2},
      {"one byte short", clip_size - 1, 0644, 100},
      {"exactly long enough", clip_size, 0644, 0},
      {"longer", clip_size + 907, 0644, 0},
      {"read-only", clip_size, 0444, 0},
      {"unreadable", clip_size, 0000, 5},
  };
}

// Whether this user can see the case: root reads a file of mode 0 all the same.
inline bool HoldsForThisUser(const ClipFileCase& c) {
  return c.mode != 0 || geteuid() != 0;
}

// Puts the file at path as the case says, its bytes written by write(size);
// false when its mode cannot be set.
inline bool LayOutClipFile(const ClipFileCase& c, const std::filesystem::path& path,
                           const std::function<void(size_t)>& write) {
  std::filesystem::remove(path);
  if (c.size < 0) return true;
  write(static_cast<size_t>(c.size));
  return chmod(path.c_str(), c.mode) == 0;
}

// How the program's report of run-time error code begins on the console.
inline std::string RuntimeErrorOpening(int code) {
  char opening[32];
  std::snprintf(opening, sizeof opening, "Runtime error %03d at ", code);
  return opening;
}

}  // namespace testing_host
