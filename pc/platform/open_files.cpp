/*
 * Keeps open descriptors in a fixed table of eight slots, where -1 marks a free one.
 */
#include "platform/open_files.h"

#include <unistd.h>

namespace platform {
namespace {

constexpr int kMaxOpenFiles = 8;
int open_handles[kMaxOpenFiles] = {-1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

void RememberHandle(int handle) {
  for (int& slot : open_handles) {
    if (slot < 0) {
      slot = handle;
      return;
    }
  }
}

void ForgetHandle(int handle) {
  for (int& slot : open_handles) {
    if (slot == handle) slot = -1;
  }
}

void CloseOpenHandles() {
  for (int& slot : open_handles) {
    if (slot >= 0) close(slot);
    // Freed after closing, so a second call finds nothing to close.
    slot = -1;
  }
}

}  // namespace platform
