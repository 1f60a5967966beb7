// Which X errors the game goes on after, decided without a server.
#include <gtest/gtest.h>

#include "x11_errors.h"

namespace hosts::desktop {
namespace {

XErrorEvent Error(unsigned char error_code, unsigned char request_code) {
  XErrorEvent error{};
  error.type = 0;
  error.error_code = error_code;
  error.request_code = request_code;
  return error;
}

TEST(X11Errors, AnEventForAWindowGoneIsHarmless) {
  // As the server reports SDL's wake-up sent just as its window went.
  EXPECT_TRUE(X11ErrorHarmless(Error(BadWindow, X_SendEvent)));
}

TEST(X11Errors, OtherErrorsAreFaults) {
  struct Case {
    unsigned char error_code, request_code;
  };
  for (Case c :
       {Case{BadWindow, X_PutImage}, Case{BadWindow, X_GetProperty}, Case{BadValue, X_SendEvent},
        Case{BadAtom, X_SendEvent}, Case{BadMatch, X_PutImage}, Case{BadDrawable, X_PutImage}}) {
    EXPECT_FALSE(X11ErrorHarmless(Error(c.error_code, c.request_code)))
        << "error " << int(c.error_code) << " of request " << int(c.request_code);
  }
}

}  // namespace
}  // namespace hosts::desktop
