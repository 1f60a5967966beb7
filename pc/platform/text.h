// The text of the graphics library (SetTextStyle and OutTextXY of graph.h),
// as the rest of the library sees it.
#pragma once

namespace platform {

// Text state back to the defaults of InitGraph (font 0, horizontal, size 1).
void ResetText();

}  // namespace platform
