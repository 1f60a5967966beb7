#include "sdl_library.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace hosts::desktop::sdl {

#define PULVANETA_SDL_DEFINE(name) decltype(&::SDL_##name) name = nullptr;
PULVANETA_SDL_FUNCTIONS(PULVANETA_SDL_DEFINE)
#undef PULVANETA_SDL_DEFINE
SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
static_assert(std::is_same_v<decltype(GetWindowWMInfo), decltype(&::SDL_GetWindowWMInfo)>);

namespace {

// The library's stable name on every Linux system (its soname).
constexpr char kLibraryName[] = "libSDL2-2.0.so.0";

char load_error[256];

}  // namespace

bool Load(const char*& error) {
  // Bound lazily, as a linked library would be: binding all of SDL's and
  // its libraries' functions now would write to pages that stay untouched
  // otherwise.
  void* library = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    std::snprintf(load_error, sizeof load_error, "%s", dlerror());
    error = load_error;
    return false;
  }
  bool complete = true;
#define PULVANETA_SDL_FIND(name)                                                           \
  name = reinterpret_cast<decltype(name)>(dlsym(library, "SDL_" #name));                   \
  if (name == nullptr && complete) {                                                       \
    std::snprintf(load_error, sizeof load_error, "%s has no SDL_%s", kLibraryName, #name); \
    complete = false;                                                                      \
  }
  PULVANETA_SDL_FUNCTIONS(PULVANETA_SDL_FIND)
  PULVANETA_SDL_FIND(GetWindowWMInfo)
#undef PULVANETA_SDL_FIND
  if (!complete) {
    // A library too old for the game: none of it is used.
    dlclose(library);
    error = load_error;
  }
  return complete;
}

}  // namespace hosts::desktop::sdl
