/*
 * Keeps the mouse arrow as a picture in characters; CursorPixel sorts a position into 0, 1 or 2,
 * and CursorColor turns a non-zero answer into a colour number.
 */
#include "common/cursor.h"

namespace hosts::common {
namespace {

// The arrow: '#' outline, 'o' body, blank transparent. The tip is the hotspot.
constexpr const char* kCursorShape[kCursorHeight] = {
    "#          ",  //
    "##         ",  //
    "#o#        ",  //
    "#oo#       ",  //
    "#ooo#      ",  //
    "#oooo#     ",  //
    "#ooooo#    ",  //
    "#oooooo#   ",  //
    "#ooooooo#  ",  //
    "#oooooooo# ",  //
    "#ooooo#####",  //
    "#oo#oo#    ",  //
    "#o# #oo#   ",  //
    "##  #oo#   ",  //
    "#    #oo#  ",  //
    "     #oo#  ",  //
    "      #oo# ",  //
    "      #oo# ",  //
    "       ##  ",  //
};

constexpr uint8_t kOutlineColor = 0;  // black
constexpr uint8_t kBodyColor = 15;    // white

}  // namespace

int CursorPixel(int column, int row) {
  // Positions outside the shape read as transparent, which also keeps the table lookup below in
  // range.
  if (column < 0 || row < 0 || column >= kCursorWidth || row >= kCursorHeight) return 0;
  char c = kCursorShape[row][column];
  return c == '#' ? 1 : c == 'o' ? 2 : 0;
}

// Pixel 0 must be skipped by the caller first: here it would yield 15, the body's colour.
uint8_t CursorColor(int pixel) {
  return pixel == 1 ? kOutlineColor : kBodyColor;
}

}  // namespace hosts::common
