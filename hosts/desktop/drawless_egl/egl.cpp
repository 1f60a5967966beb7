// An EGL that draws nothing, for the game's window on Wayland alone (where
// and why: drawless_egl.h). SDL before 2.30.8 makes every Wayland window an
// EGL window surface and fails the window without one; the game draws the
// window itself into shared memory, so this answers the few calls that make
// a window's surface, and every request to render fails plainly. It loads
// no GPU driver and no other library.
#include <EGL/egl.h>

// Only EGL's functions are seen from outside (the build hides the rest).
#define PULVANETA_EGL_EXPORT __attribute__((visibility("default")))

namespace {

// Handles are the addresses of these: never null, never dereferenced.
char the_display;
char the_config;
char the_window_surface;

thread_local EGLint last_error = EGL_SUCCESS;
thread_local EGLenum bound_api = EGL_OPENGL_ES_API;

EGLBoolean Fail(EGLint error) {
  last_error = error;
  return EGL_FALSE;
}

bool IsDisplay(EGLDisplay display) {
  return display == static_cast<EGLDisplay>(&the_display);
}

}  // namespace

extern "C" {

PULVANETA_EGL_EXPORT EGLDisplay eglGetDisplay(EGLNativeDisplayType) {
  return &the_display;
}

PULVANETA_EGL_EXPORT EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
  if (!IsDisplay(display)) return Fail(EGL_BAD_DISPLAY);
  if (major != nullptr) *major = 1;
  if (minor != nullptr) *minor = 4;
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLBoolean eglTerminate(EGLDisplay display) {
  return IsDisplay(display) ? EGL_TRUE : Fail(EGL_BAD_DISPLAY);
}

// No extensions, so none of their functions.
PULVANETA_EGL_EXPORT __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char*) {
  return nullptr;
}

PULVANETA_EGL_EXPORT const char* eglQueryString(EGLDisplay display, EGLint name) {
  // The client's own extensions, asked of no display: none.
  if (display == EGL_NO_DISPLAY && name == EGL_EXTENSIONS) return "";
  if (!IsDisplay(display)) {
    last_error = EGL_BAD_DISPLAY;
    return nullptr;
  }
  switch (name) {
    case EGL_VERSION:
      return "1.4 drawless";
    case EGL_VENDOR:
      return "Pulvaneta";
    case EGL_EXTENSIONS:
      return "";
    case EGL_CLIENT_APIS:
      return "";
    default:
      last_error = EGL_BAD_PARAMETER;
      return nullptr;
  }
}

// One configuration, whatever is asked: 8 bits of red, green and blue, for
// window surfaces.
PULVANETA_EGL_EXPORT EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint*,
                                                EGLConfig* configs, EGLint size, EGLint* count) {
  if (!IsDisplay(display)) return Fail(EGL_BAD_DISPLAY);
  if (count == nullptr) return Fail(EGL_BAD_PARAMETER);
  *count = 0;
  if (configs == nullptr || size > 0) {
    if (configs != nullptr) configs[0] = &the_config;
    *count = 1;
  }
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLBoolean eglGetConfigAttrib(EGLDisplay display, EGLConfig config,
                                                   EGLint attribute, EGLint* value) {
  if (!IsDisplay(display)) return Fail(EGL_BAD_DISPLAY);
  if (config != static_cast<EGLConfig>(&the_config)) return Fail(EGL_BAD_CONFIG);
  if (value == nullptr) return Fail(EGL_BAD_PARAMETER);
  switch (attribute) {
    case EGL_RED_SIZE:
    case EGL_GREEN_SIZE:
    case EGL_BLUE_SIZE:
      *value = 8;
      break;
    case EGL_BUFFER_SIZE:
      *value = 24;
      break;
    case EGL_SURFACE_TYPE:
      *value = EGL_WINDOW_BIT;
      break;
    default:
      *value = 0;
      break;
  }
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config,
                                                       EGLNativeWindowType, const EGLint*) {
  if (!IsDisplay(display)) {
    last_error = EGL_BAD_DISPLAY;
    return EGL_NO_SURFACE;
  }
  if (config != static_cast<EGLConfig>(&the_config)) {
    last_error = EGL_BAD_CONFIG;
    return EGL_NO_SURFACE;
  }
  return &the_window_surface;
}

PULVANETA_EGL_EXPORT EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface) {
  if (!IsDisplay(display)) return Fail(EGL_BAD_DISPLAY);
  return surface == static_cast<EGLSurface>(&the_window_surface) ? EGL_TRUE : Fail(EGL_BAD_SURFACE);
}

// Nothing renders here: no context, no off-screen surface, no swap.
PULVANETA_EGL_EXPORT EGLContext eglCreateContext(EGLDisplay, EGLConfig, EGLContext, const EGLint*) {
  last_error = EGL_BAD_MATCH;
  return EGL_NO_CONTEXT;
}

PULVANETA_EGL_EXPORT EGLBoolean eglDestroyContext(EGLDisplay, EGLContext) {
  return Fail(EGL_BAD_CONTEXT);
}

PULVANETA_EGL_EXPORT EGLSurface eglCreatePbufferSurface(EGLDisplay, EGLConfig, const EGLint*) {
  last_error = EGL_BAD_MATCH;
  return EGL_NO_SURFACE;
}

PULVANETA_EGL_EXPORT EGLBoolean eglMakeCurrent(EGLDisplay, EGLSurface draw, EGLSurface read,
                                               EGLContext context) {
  // Releasing the current context, of which there is none, is allowed.
  if (draw == EGL_NO_SURFACE && read == EGL_NO_SURFACE && context == EGL_NO_CONTEXT) {
    return EGL_TRUE;
  }
  return Fail(EGL_BAD_CONTEXT);
}

PULVANETA_EGL_EXPORT EGLBoolean eglSwapBuffers(EGLDisplay, EGLSurface) {
  return Fail(EGL_BAD_CONTEXT);
}

PULVANETA_EGL_EXPORT EGLBoolean eglSwapInterval(EGLDisplay, EGLint) {
  return Fail(EGL_BAD_CONTEXT);
}

PULVANETA_EGL_EXPORT EGLBoolean eglWaitNative(EGLint) {
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLBoolean eglWaitGL() {
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLBoolean eglBindAPI(EGLenum api) {
  if (api != EGL_OPENGL_API && api != EGL_OPENGL_ES_API) return Fail(EGL_BAD_PARAMETER);
  bound_api = api;
  return EGL_TRUE;
}

PULVANETA_EGL_EXPORT EGLenum eglQueryAPI() {
  return bound_api;
}

PULVANETA_EGL_EXPORT EGLint eglGetError() {
  EGLint error = last_error;
  last_error = EGL_SUCCESS;
  return error;
}

}  // extern "C"
