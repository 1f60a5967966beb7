/*
 * Draws no text and keeps no style; both drawing calls still go through RequireGraphics.
 */
#include "platform/graph.h"
#include "platform/raster.h"

void SetTextStyle(int16_t, int16_t, int16_t) { platform::RequireGraphics(); }
void OutTextXY(int16_t, int16_t, const char*) { platform::RequireGraphics(); }

namespace platform {
void ResetText() {}
}  // namespace platform
