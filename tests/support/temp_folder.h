// What several test files need around the PC's file services: a fresh empty
// folder as the current directory for one test, and the exit code of a step
// that must stop the program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos.h"
#include "platform/machine.h"

namespace testing_host {

// Created and entered on construction; left and removed, whatever the test
// did to its files' modes, on destruction.
class TempFolder {
 public:
  TempFolder() : old_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pulvaneta-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp", std::make_error_code(std::errc::io_error));
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// Runs step, which must stop the program; gives the exit code.
template <typename Step>
int StopCode(Step step) {
  try {
    step();
  } catch (const platform::ProgramExit& stop) {
    return stop.code;
  }
  ADD_FAILURE() << "the program did not stop";
  return -1;
}

}  // namespace testing_host
