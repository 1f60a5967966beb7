#include "alsa_messages.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace hosts::desktop {
namespace {

// The library's stable name (its soname), as SDL opens it.
constexpr char kAlsaLibrary[] = "libasound.so.2";

// snd_lib_error_handler_t of the library's headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Whether SDL_AUDIODRIVER leaves ALSA among the drivers SDL may try.
bool SdlMayUseAlsa() {
  const char* wanted = std::getenv("SDL_AUDIODRIVER");
  if (wanted == nullptr || *wanted == 0) return true;
  for (const char* p = wanted; *p != 0;) {
    const char* end = std::strchr(p, ',');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length == 4 && strncasecmp(p, "alsa", 4) == 0) return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

void SilenceAlsaMessages() {
  if (!SdlMayUseAlsa()) return;
  // Kept open for good: SDL's own opening shares this copy.
  void* library = dlopen(kAlsaLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return;
  auto set_handler =
      reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(DropAlsaMessage);
}

}  // namespace hosts::desktop
