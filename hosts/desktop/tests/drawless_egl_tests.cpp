// The game's own EGL, opened as SDL opens it: what SDL 2.26 asks of it on
// the way to a window's surface is answered, and rendering is refused.
#include <EGL/egl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Loads the EGL library at PULVANETA_DRAWLESS_EGL_FILE at run time and calls it only through
// pointers looked up by name. EGL's header lends just the function types, through decltype, so no
// linked EGL can answer in its place. SetUp opens the library for each test, Find turns names into
// typed pointers and TearDown closes it, so no pointer may outlive its test. The tests check the
// exported names, then the path from display to window surface, then the refusal to render.
class DrawlessEglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL
    // keeps the library's egl names from serving other libraries loaded afterwards.
    library_ = dlopen(PULVANETA_DRAWLESS_EGL_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  void TearDown() override {
    // A failed open skips the test's body but still comes through here, with library_ null.
    if (library_ != nullptr) dlclose(library_);
  }
  // Function is a plain function type, such as decltype(eglInitialize). A missing name is recorded
  // as a failure yet still returned as nullptr, so callers check HasFailure() before the first
  // call.
  template <typename Function>
  Function* Find(const char* name) {
    auto* found = reinterpret_cast<Function*>(dlsym(library_, name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void* library_ = nullptr;
};

// Every function SDL looks up before it uses any: one missing and SDL
// fails the window.
TEST_F(DrawlessEglTest, HasEveryFunctionSdlLooksUp) {
  for (const char* name : {"eglGetDisplay",
                           "eglInitialize",
                           "eglTerminate",
                           "eglGetProcAddress",
                           "eglChooseConfig",
                           "eglGetConfigAttrib",
                           "eglCreateContext",
                           "eglDestroyContext",
                           "eglCreatePbufferSurface",
                           "eglCreateWindowSurface",
                           "eglDestroySurface",
                           "eglMakeCurrent",
                           "eglSwapBuffers",
                           "eglSwapInterval",
                           "eglWaitNative",
                           "eglWaitGL",
                           "eglBindAPI",
                           "eglQueryAPI",
                           "eglQueryString",
                           "eglGetError"}) {
    // EXPECT rather than ASSERT, so one run names every missing function.
    EXPECT_NE(dlsym(library_, name), nullptr) << name;
  }
}

TEST_F(DrawlessEglTest, GivesAWindowSurfaceAsSdlAsksForIt) {
  auto get_display = Find<decltype(eglGetDisplay)>("eglGetDisplay");
  auto initialize = Find<decltype(eglInitialize)>("eglInitialize");
  auto query_string = Find<decltype(eglQueryString)>("eglQueryString");
  auto bind_api = Find<decltype(eglBindAPI)>("eglBindAPI");
  auto choose_config = Find<decltype(eglChooseConfig)>("eglChooseConfig");
  auto config_attrib = Find<decltype(eglGetConfigAttrib)>("eglGetConfigAttrib");
  auto create_window_surface = Find<decltype(eglCreateWindowSurface)>("eglCreateWindowSurface");
  auto destroy_surface = Find<decltype(eglDestroySurface)>("eglDestroySurface");
  auto terminate = Find<decltype(eglTerminate)>("eglTerminate");
  ASSERT_FALSE(HasFailure());

  EGLDisplay display = get_display(EGL_DEFAULT_DISPLAY);
  ASSERT_NE(display, EGL_NO_DISPLAY);
  ASSERT_EQ(initialize(display, nullptr, nullptr), EGL_TRUE);
  // SDL reads the version as "%d.%d" and looks for extensions in a list.
  int major = 0, minor = 0;
  ASSERT_NE(query_string(display, EGL_VERSION), nullptr);
  EXPECT_EQ(std::sscanf(query_string(display, EGL_VERSION), "%d.%d", &major, &minor), 2);
  // Version 1.4 gives 1 * 10 + 4 = 14.
  EXPECT_EQ(major * 10 + minor, 14);
  EXPECT_NE(query_string(display, EGL_EXTENSIONS), nullptr);
  // Client extensions are asked for without a display, before any is opened.
  EXPECT_NE(query_string(EGL_NO_DISPLAY, EGL_EXTENSIONS), nullptr);

  ASSERT_EQ(bind_api(EGL_OPENGL_API), EGL_TRUE);
  // Pairs of attribute and value: the EGL_NONE after EGL_CONFIG_CAVEAT is a value, only the last
  // one ends the list. The colour sizes are minimums, so the config with 8 red bits meets the 3
  // asked for.
  const EGLint wanted[] = {EGL_RED_SIZE,
                           3,
                           EGL_GREEN_SIZE,
                           3,
                           EGL_BLUE_SIZE,
                           2,
                           EGL_CONFIG_CAVEAT,
                           EGL_NONE,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_NONE};
  EGLConfig configs[128];
  EGLint count = 0;
  ASSERT_EQ(choose_config(display, wanted, configs, 128, &count), EGL_TRUE);
  ASSERT_EQ(count, 1);
  EGLint red = 0;
  ASSERT_EQ(config_attrib(display, configs[0], EGL_RED_SIZE, &red), EGL_TRUE);
  EXPECT_EQ(red, 8);
  // Asked for the count alone, and given no room.
  ASSERT_EQ(choose_config(display, wanted, nullptr, 0, &count), EGL_TRUE);
  EXPECT_EQ(count, 1);
  // Same size of 0 as above, but with an array given the count is of configs written, hence 0 and
  // not 1.
  ASSERT_EQ(choose_config(display, wanted, configs, 0, &count), EGL_TRUE);
  EXPECT_EQ(count, 0);

  const EGLint surface_attributes[] = {EGL_NONE};
  // Its address passes for a window handle, so the surface has to be made without asking a window
  // system about it.
  int native_window = 0;
  EGLSurface surface = create_window_surface(display, configs[0],
                                             reinterpret_cast<EGLNativeWindowType>(&native_window),
                                             surface_attributes);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  EXPECT_EQ(destroy_surface(display, surface), EGL_TRUE);
  EXPECT_EQ(terminate(display), EGL_TRUE);
}

TEST_F(DrawlessEglTest, RefusesToRender) {
  auto get_display = Find<decltype(eglGetDisplay)>("eglGetDisplay");
  auto create_context = Find<decltype(eglCreateContext)>("eglCreateContext");
  auto make_current = Find<decltype(eglMakeCurrent)>("eglMakeCurrent");
  auto swap_buffers = Find<decltype(eglSwapBuffers)>("eglSwapBuffers");
  auto get_error = Find<decltype(eglGetError)>("eglGetError");
  ASSERT_FALSE(HasFailure());
  EGLDisplay display = get_display(EGL_DEFAULT_DISPLAY);
  EXPECT_EQ(create_context(display, nullptr, EGL_NO_CONTEXT, nullptr), EGL_NO_CONTEXT);
  EXPECT_NE(get_error(), EGL_SUCCESS);
  // Reading the error clears it, so the failed context is reported by the first call alone.
  EXPECT_EQ(get_error(), EGL_SUCCESS);  // told once
  // Making no context current asks for no rendering, so it succeeds where the swap below fails.
  EXPECT_EQ(make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT), EGL_TRUE);
  EXPECT_EQ(swap_buffers(display, EGL_NO_SURFACE), EGL_FALSE);
}

}  // namespace
