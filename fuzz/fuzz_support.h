// What the fuzz targets share: a folder of their own to write files in, and
// the report of a broken rule, which libFuzzer takes for a crash.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// Creates an empty folder, makes it the current directory, and removes it
// when the process ends.
inline void EnterFreshFolder() {
  static std::string folder =
      (std::filesystem::temp_directory_path() / "pulvaneta-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
    std::perror("fuzz folder");
    std::abort();
  }
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

[[noreturn]] inline void Fault(const std::string& what) {
  std::fprintf(stderr, "FAULT: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz_support

// A rule of the target: when it breaks, what (an expression, built only then)
// is reported and the run crashes.
#define FUZZ_CHECK(holds, what)                \
  do {                                         \
    if (!(holds)) ::fuzz_support::Fault(what); \
  } while (false)

namespace fuzz_support {

// The process's open file descriptors: a run that leaves one open leaks.
inline int OpenDescriptors() {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace fuzz_support
