// SDL, opened at run time rather than linked. SDL and the fifty libraries it
// needs take longer to load than the program takes to reach its first wait,
// and text mode needs none of them: loaded by the dynamic linker they would
// hold back the game's first line; opened here, they load while that wait
// runs (SdlHost::Start). The headers still give every type and constant.
#pragma once

#include <SDL.h>

// Declared by SDL_syswm.h, whose X11 headers' macros clash with ordinary
// names: only x11_connection.cpp includes it.
struct SDL_SysWMinfo;

namespace hosts::desktop::sdl {

// Every SDL function the desktop host calls, as sdl::Name.
#define PULVANETA_SDL_FUNCTIONS(X)  \
  X(CaptureMouse)                   \
  X(CloseAudioDevice)               \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(CreateWindow)                   \
  X(DestroyWindow)                  \
  X(FillRect)                       \
  X(FreeSurface)                    \
  X(GetCurrentDisplayMode)          \
  X(GetCurrentVideoDriver)          \
  X(GetVersion)                     \
  X(GetDisplayName)                 \
  X(GetDisplayUsableBounds)         \
  X(GetGlobalMouseState)            \
  X(GetWindowDisplayIndex)          \
  X(GetWindowDisplayMode)           \
  X(GetWindowFlags)                 \
  X(GetWindowPosition)              \
  X(GetWindowSize)                  \
  X(GetWindowSizeInPixels)          \
  X(GetWindowSurface)               \
  X(InitSubSystem)                  \
  X(LockAudioDevice)                \
  X(LockSurface)                    \
  X(MapRGB)                         \
  X(OpenAudioDevice)                \
  X(PauseAudioDevice)               \
  X(PeepEvents)                     \
  X(PumpEvents)                     \
  X(Quit)                           \
  X(QuitSubSystem)                  \
  X(ResetHint)                      \
  X(SetHint)                        \
  X(SetMainReady)                   \
  X(SetWindowFullscreen)            \
  X(SetWindowIcon)                  \
  X(SetWindowMinimumSize)           \
  X(SetWindowPosition)              \
  X(SetWindowSize)                  \
  X(SetWindowTitle)                 \
  X(ShowCursor)                     \
  X(ShowWindow)                     \
  X(TLSCleanup)                     \
  X(UnlockAudioDevice)              \
  X(UnlockSurface)                  \
  X(UpdateWindowSurface)            \
  X(UpdateWindowSurfaceRects)       \
  X(WaitEventTimeout)

#define PULVANETA_SDL_DECLARE(name) extern decltype(&::SDL_##name) name;
PULVANETA_SDL_FUNCTIONS(PULVANETA_SDL_DECLARE)
#undef PULVANETA_SDL_DECLARE
extern SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info);

// Opens SDL and finds every function above; call once, before any of them.
// False when SDL cannot be had, with why in error (valid for the process's
// life); then none of them may be called.
bool Load(const char*& error);

}  // namespace hosts::desktop::sdl
