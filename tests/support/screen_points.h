// The points of the screen that the tests and the recordings click, named
// once: the browser's and the end-to-end tests get them from the recording
// tool.
#pragma once

#include "platform/graph.h"

namespace screen_points {

// The extra cell's top-left corner: the one cell right of the grid, where
// tile 88 stands at the start.
inline constexpr ScreenPoint kExtraCell = {330, 410};
// Tile 88 in the extra cell at the start, next to the hole.
inline constexpr ScreenPoint kTile88 = {350, 430};
inline constexpr ScreenPoint kAboutButton = {495, 370};
inline constexpr ScreenPoint kQuitButton = {495, 430};
// The About box's OK button.
inline constexpr ScreenPoint kOkButton = {280, 290};
// Bottom left, over no tile and no button.
inline constexpr ScreenPoint kAway = {20, 470};

}  // namespace screen_points
