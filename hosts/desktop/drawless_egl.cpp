#include "drawless_egl.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "sdl_library.h"
#include "wayland_connection.h"

namespace hosts::desktop {
namespace {

// The first SDL whose Wayland windows are GL ones only when asked.
constexpr int kSdlWithoutForcedGl = SDL_VERSIONNUM(2, 30, 8);

// Beside the executable, in the build's game folder and where it is installed.
constexpr char kLibraryFolder[] = "drawless-egl";
// In the order SDL opens them; each file's own name is its soname, the one
// SDL asks for.
constexpr const char* kLibraries[] = {"libGL.so.1", "libEGL.so.1"};

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<size_t>(length));
  size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool Wanted() {
  SDL_version version{};
  sdl::GetVersion(&version);
  if (SDL_VERSIONNUM(version.major, version.minor, version.patch) >= kSdlWithoutForcedGl) {
    return false;
  }
  // SDL's own drawing needs a real GL; so does a GL library chosen by hand.
  return WaylandOwnBuffersChosen() && std::getenv("SDL_VIDEO_GL_DRIVER") == nullptr &&
         std::getenv("SDL_VIDEO_EGL_DRIVER") == nullptr;
}

enum class State { Unasked, InUse, NotInUse };
State state = State::Unasked;
void* opened[std::size(kLibraries)] = {};

bool Open() {
  std::string folder = ExecutableFolder();
  if (folder.empty()) return false;
  // Where one of the real libraries is in already, SDL would be handed it.
  for (const char* name : kLibraries) {
    void* loaded = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (loaded != nullptr) {
      dlclose(loaded);
      return false;
    }
  }
  for (size_t i = 0; i < std::size(kLibraries); ++i) {
    std::string path = folder + "/" + kLibraryFolder + "/" + kLibraries[i];
    opened[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened[i] == nullptr) {
      // Both or neither: SDL's GL without its EGL, or the other way, is no use.
      for (size_t j = 0; j < i; ++j) {
        dlclose(opened[j]);
        opened[j] = nullptr;
      }
      return false;
    }
  }
  return true;
}

}  // namespace

bool UseDrawlessEgl() {
  if (state == State::Unasked) state = Wanted() && Open() ? State::InUse : State::NotInUse;
  return state == State::InUse;
}

void GiveUpDrawlessEgl() {
  if (state == State::InUse) {
    for (void*& library : opened) {
      dlclose(library);
      library = nullptr;
    }
  }
  state = State::NotInUse;
}

}  // namespace hosts::desktop
