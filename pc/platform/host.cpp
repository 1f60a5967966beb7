/*
 * Keeps the current host for the PC, without owning it.
 */
#include "platform/host.h"

namespace platform {
namespace {

Host* the_host = nullptr;

}  // namespace

void SetHost(Host* host) {
  the_host = host;
}

Host& TheHost() {
  return *the_host;
}

}  // namespace platform
