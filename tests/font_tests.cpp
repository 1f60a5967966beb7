/*
 * Checks text drawing pixel by pixel, with the built-in bitmap font and with the stroked fonts
 * read from files. Most tests use the Fonts fixture: Draw starts graphics afresh on a screen of
 * kUntouched, writes one text in white and returns the extent of its pixels, while Screenshot
 * copies the screen for whole comparisons. Font files are looked for in the current folder, so the
 * fixture moves to GAME_DIR and back, and a test can move to an empty folder to take the files
 * away or plant its own. The StrokedFontFile tests call the loader and parser without a screen.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/tiles.h"
#include "platform/dos.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/stroked_font.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::PixelAt;
using testing_host::ScriptedHost;

namespace {

// A screen colour no text is drawn in, so that every pixel text sets shows.
constexpr uint8_t kUntouched = 5;

// The extent of the pixels of one colour, both ends included. It starts inside out, so that the
// first pixel found sets all four sides. Width and Height mean something only when pixels is above
// 0.
struct Ink {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  int pixels = 0;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

// Matches the exact colour over the whole screen, so the result describes one text only if nothing
// else on the screen has that colour.
Ink InkOf(uint8_t color) {
  Ink ink;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(x, y) != color) continue;
      ink.x1 = std::min(ink.x1, x);
      ink.y1 = std::min(ink.y1, y);
      ink.x2 = std::max(ink.x2, x);
      ink.y2 = std::max(ink.y2, y);
      ++ink.pixels;
    }
  }
  return ink;
}

// The pixel count must be asserted first: an empty Ink has x1 at INT_MAX and x2 at INT_MIN, which
// would pass all four comparisons, and a text that drew nothing would seem to fit.
void ExpectInside(const Ink& ink, const ScreenRect& box) {
  ASSERT_GT(ink.pixels, 0) << "no ink";
  EXPECT_GE(ink.x1, box.x1);
  EXPECT_GE(ink.y1, box.y1);
  EXPECT_LE(ink.x2, box.x2);
  EXPECT_LE(ink.y2, box.y2);
}

// Returns a copy, one byte a pixel and row after row, so it stays as it was while later calls draw
// on the framebuffer.
std::vector<uint8_t> Screenshot() {
  return std::vector<uint8_t>(platform::Framebuffer(),
                              platform::Framebuffer() + kScreenWidth * kScreenHeight);
}

// The three arguments of SetTextStyle in their order. Font 0 is the bitmap font; direction 0 runs
// to the right and 1 upwards.
struct Style {
  int16_t font, direction, size;
};

// Every text style the game uses, and the bitmap font turned.
const Style kGameStyles[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 3}, {2, 0, 4},
                             {3, 0, 3}, {3, 0, 4}, {3, 1, 4}, {5, 0, 3}};

// Graphics up in a folder of the test's choice (the game folder unless a
// test moves), on a screen of the untouched colour.
class Fonts : public testing_host::GraphicsUpTest {
 protected:
  // Set in the constructor, which runs before SetUp, so that the first screen already comes up in
  // this colour.
  Fonts() { host.power_on_color = kUntouched; }
  // The folder is changed before the base class starts graphics, so that everything from the start
  // on sees the game folder.
  void SetUp() override {
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(GAME_DIR);
    GraphicsUpTest::SetUp();
  }
  // Leaves the temporary folder before removing it; the current folder must not be the one
  // deleted, or later tests would start in a folder that is gone.
  void TearDown() override {
    GraphicsUpTest::TearDown();
    std::filesystem::current_path(old_dir);
    if (!empty_dir.empty()) std::filesystem::remove_all(empty_dir);
  }

  // Does not change folder itself; the tests that plant or take away font files rely on the new
  // start looking in the folder they moved to.
  void Restart() { testing_host::PowerOnWithGraphics(host); }

  // The text alone on a fresh screen, in white.
  Ink Draw(const Style& style, int16_t x, int16_t y, const char* text) {
    // Style and colour have to follow the restart, since starting graphics goes back to the bitmap
    // font.
    Restart();
    SetTextStyle(style.font, style.direction, style.size);
    SetColor(15);
    OutTextXY(x, y, text);
    return InkOf(15);
  }

  // Call it once in a test: a second call would overwrite empty_dir, and TearDown would leave the
  // first folder behind.
  void MoveToEmptyFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pulvaneta-fonts-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's, so it needs the string's own writable
    // buffer.
    empty_dir = mkdtemp(pattern.data());
    std::filesystem::current_path(empty_dir);
  }

  std::filesystem::path old_dir;
  // Stays empty unless the test calls MoveToEmptyFolder, and that is how TearDown knows whether
  // there is a folder to remove.
  std::filesystem::path empty_dir;
};

TEST(BitmapFont, EveryPrintableCharacterHasItsOwnGlyph) {
  // Packs the eight rows of a glyph into one number, the top row in the highest byte, so that two
  // glyphs are equal exactly when their numbers are.
  auto glyph = [](int c) {
    uint64_t rows = 0;
    for (int row = 0; row < platform::kBitmapGlyphSize; ++row) {
      rows = rows << 8 | platform::BitmapGlyphRow(static_cast<unsigned char>(c), row);
    }
    return rows;
  };
  EXPECT_EQ(glyph(' '), 0u);
  EXPECT_EQ(glyph(127), 0u);
  EXPECT_EQ(glyph(200), 0u);
  // Comparing with the codes below it, down to the space, meets every pair once. The space itself
  // is blank, so a glyph equal to it would be invisible.
  for (int c = 33; c <= 126; ++c) {
    EXPECT_NE(glyph(c), 0u) << static_cast<char>(c);
    for (int other = 32; other < c; ++other) {
      EXPECT_NE(glyph(c), glyph(other))
          << static_cast<char>(c) << " and " << static_cast<char>(other);
    }
  }
}

TEST_F(Fonts, BitmapTextIsTheGlyphsSideBySideScaledAndTurned) {
  const char kText[] = "Ag~";
  constexpr int kLength = 3;
  constexpr int16_t kX = 100, kY = 50;
  // Every character at the largest size first, more than the library keeps
  // of the glyphs it has drawn, so that what it kept is forgotten on the way.
  char every_character[256] = {};
  // Codes 1 to 255 fill places 0 to 254, and the last place stays 0 to end the string.
  for (int c = 1; c < 256; ++c) every_character[c - 1] = static_cast<char>(c);
  for (int16_t direction : {0, 1}) Draw(Style{0, direction, 10}, 0, 0, every_character);
  for (int16_t direction : {0, 1}) {
    for (int16_t size : {1, 2, 3, 10}) {
      SCOPED_TRACE(testing::Message() << "direction " << direction << " size " << size);
      Draw(Style{0, direction, size}, kX, kY, kText);
      int cell = 8 * size;
      int wrong = 0;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          // Where (x, y) lies along the text and across it.
          int along = direction == 0 ? x - kX : kY + cell * kLength - 1 - y;
          // Vertical text starts at the bottom. At size 2 a cell is 16 pixels, so three of them
          // take rows 50 to 97: row 97 is 0 along the text and row 50 is 47. Across it, column 100
          // is the top row of the glyphs, which puts their tops to the left.
          int across = direction == 0 ? y - kY : x - kX;
          bool ink = false;
          if (along >= 0 && along < cell * kLength && across >= 0 && across < cell) {
            // At size 2, a pixel 21 along lies in character 21 / 16 = 1, the 'g', 5 pixels into
            // its cell, so in glyph column 5 / 2 = 2. The leftmost column is the highest bit, so
            // that column is tested with 0x80 >> 2 = 0x20.
            int column = along % cell / size;
            int row = across / size;
            auto c = static_cast<unsigned char>(kText[along / cell]);
            ink = (platform::BitmapGlyphRow(c, row) & (0x80 >> column)) != 0;
          }
          // Also checks the pixels outside the text, where a stray one counts as wrong too.
          if (PixelAt(x, y) != (ink ? 15 : kUntouched)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(Fonts, SetsOnlyGlyphPixelsInTheColourAndBlackErasesExactlyThem) {
  for (const Style& style : kGameStyles) {
    SCOPED_TRACE(testing::Message() << style.font << "," << style.direction << "," << style.size);
    Restart();
    SetTextStyle(style.font, style.direction, style.size);
    SetColor(14);
    OutTextXY(150, 150, "Koniec gjpq 88.");
    std::vector<uint8_t> drawn = Screenshot();
    SetColor(0);
    OutTextXY(150, 150, "Koniec gjpq 88.");
    std::vector<uint8_t> erased = Screenshot();
    int inked = 0, wrong = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] == 14) ++inked;
      if (drawn[i] != 14 && drawn[i] != kUntouched) ++wrong;
      // Every pixel that was yellow must now be black and every other one untouched, so black text
      // that misses a pixel and black text that paints its background both fail.
      if (erased[i] != (drawn[i] == 14 ? 0 : kUntouched)) ++wrong;
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Fonts, TileLabelsStayOnTheFaceAndAreTallEnough) {
  constexpr int16_t kX = 50, kY = 90;
  for (int n = 1; n <= 88; ++n) {
    SCOPED_TRACE(testing::Message() << "tile " << n);
    Restart();
    DrawTile(n, kX, kY);
    // Takes colour 1 to be the label's alone; a tile drawn with that colour elsewhere would widen
    // the extent and fail the check below.
    Ink label = InkOf(1);
    // Measured from the tile's corner: with the tile at (50, 90) the label must keep to columns 54
    // to 88 and rows 95 to 128.
    ExpectInside(label, ScreenRect{kX + 4, kY + 5, kX + 38, kY + 38});
    EXPECT_GE(label.Height(), 12);
  }
}

// The position is what OutTextXY is given, and the area includes its edges. A pressed label stands
// two pixels further right and down but keeps the area of the label at rest, so it has that much
// less room.
struct PlacedText {
  const char* what;
  Style style;
  int16_t x, y;
  const char* text;
  ScreenRect area;
};

// The game's texts and the areas they must keep to. The About box's notice
// is of the lengths the box is made for, in wording of a typical width; the
// last line is a run of wide letters of the same length.
const PlacedText kPlacedTexts[] = {
    {"about label", {3, 0, 4}, 435, 348, "O hre...", {421, 351, 569, 389}},
    {"about label pressed", {3, 0, 4}, 437, 350, "O hre...", {421, 351, 569, 389}},
    {"quit label", {3, 0, 4}, 435, 408, "Koniec", {421, 411, 569, 449}},
    {"quit label pressed", {3, 0, 4}, 437, 410, "Koniec", {421, 411, 569, 449}},
    {"maker's name", {3, 1, 4}, 590, 10, "K.O.V.programs", {590, 10, 626, 470}},
    {"panel address", {1, 0, 3}, 360, 450, "http://kovprograms.sk", {360, 451, 639, 479}},
    {"counter caption", {5, 0, 3}, 422, 20, "Posuny: ", {422, 20, 497, 60}},
    {"about title", {3, 0, 3}, 155, 134, "Pulvaneta", {148, 135, 422, 168}},
    {"notice 1",
     {2, 0, 4},
     155,
     170,
     "Vsetky prava autora aj vlastnika autorskych",
     {155, 170, 422, 189}},
    {"notice 2",
     {2, 0, 4},
     155,
     190,
     "prav k tomuto programu su vyhradene. Bez ich",
     {155, 190, 422, 209}},
    {"notice 3",
     {2, 0, 4},
     155,
     210,
     "suhlasu je zakazane ho pozicovat, kopirovat,",
     {155, 210, 422, 229}},
    {"notice 4",
     {2, 0, 4},
     155,
     230,
     "ci verejne pouzivat v akejkolvek podobe.",
     {155, 230, 422, 249}},
    {"rights line",
     {2, 0, 4},
     155,
     255,
     "Copyright (c) 1996 K.O.V.programs, SR",
     {155, 255, 422, 274}},
    {"box address", {3, 0, 3}, 160, 280, "http://kovprograms.sk", {160, 281, 422, 308}},
    {"wide notice",
     {2, 0, 4},
     155,
     190,
     "mam rad hmlu nad morom a vlnu v zime pod hvi",
     {155, 190, 422, 209}},
};

TEST_F(Fonts, GameTextsStayInsideTheirAreas) {
  for (const PlacedText& placed : kPlacedTexts) {
    SCOPED_TRACE(placed.what);
    // A fresh screen for each text, so the extent measured is not widened by the one before.
    ExpectInside(Draw(placed.style, placed.x, placed.y, placed.text), placed.area);
  }
}

TEST_F(Fonts, VerticalTextReadsBottomToTopWithTopsFacingLeft) {
  const Style vertical{3, 1, 4};
  // The first character stands at the bottom, the text's end at (x, y).
  Ink first = Draw(vertical, 590, 10, "T     ");
  // Both strings are six characters long, so only the place of the T differs, and blanks leave no
  // ink. The first T must lie wholly below the last one, whose top comes within five pixels of the
  // given y of 10.
  Ink last = Draw(vertical, 590, 10, "     T");
  EXPECT_GT(first.y1, last.y2);
  EXPECT_GE(last.y1, 10);
  EXPECT_LE(last.y1, 15);

  // The bar of the T is its leftmost column; the foot of its stem the rightmost.
  Ink t = Draw(vertical, 590, 10, "T");
  // Counts the white pixels in the outermost columns. The bar fills a long run on the left and the
  // stem ends in one or two pixels on the right; a T turned the other way would swap the two.
  int bar = 0, foot = 0;
  for (int y = t.y1; y <= t.y2; ++y) {
    bar += PixelAt(t.x1, y) == 15;
    foot += PixelAt(t.x2, y) == 15;
  }
  EXPECT_GE(bar, 10);
  EXPECT_LE(foot, 2);

  // Turned, not redrawn: the same extent as the horizontal text, across.
  Ink turned = Draw(vertical, 590, 10, "K.O.V.programs");
  Ink straight = Draw(Style{3, 0, 4}, 10, 10, "K.O.V.programs");
  // A quarter turn exchanges width and height, so each is compared with the other, with one pixel
  // allowed either way.
  EXPECT_NEAR(turned.Width(), straight.Height(), 1);
  EXPECT_NEAR(turned.Height(), straight.Width(), 1);
}

TEST_F(Fonts, TextAtTheExtremesWritesOnlyTheScreen) {
  // Positions at the limits of sixteen bits: adding the text's size to 32767 in that width would
  // wrap to a negative number and could bring the text back towards the screen.
  const struct {
    int16_t x, y;
  } kOffScreen[] = {{SHRT_MIN, SHRT_MIN}, {SHRT_MAX, SHRT_MAX}, {SHRT_MIN, 240},
                    {SHRT_MAX, 240},      {320, SHRT_MIN},      {320, SHRT_MAX}};
  for (const Style& style : kGameStyles) {
    SCOPED_TRACE(testing::Message() << style.font << "," << style.direction);
    for (const auto& place : kOffScreen) {
      EXPECT_EQ(Draw(style, place.x, place.y, "Wg88.").pixels, 0) << place.x << "," << place.y;
    }
    // Across an edge, what lies beyond it must not come round to the other side.
    EXPECT_LT(Draw(style, -20, 200, "Wg88.").x2, 320);
    Ink right = Draw(style, 610, 200, "Wg88.");
    EXPECT_GT(right.pixels, 0);
    EXPECT_GE(right.x1, 320);
    // Only the sum is checked, since a low text at y = -20 may end above the screen: the bitmap
    // font at size 1 reaches row -13.
    EXPECT_GT(Draw(style, 300, -20, "Wg88.").pixels + Draw(style, 300, 470, "Wg88.").pixels, 0);
  }
}

// The host presents only what the PC says changed: every pixel a text sets
// must lie in it, and a text that sets none must change nothing.
TEST_F(Fonts, WhatATextSetsIsWhatItMarksChanged) {
  const struct {
    int16_t x, y;
  } kPlaces[] = {{300, 200}, {-20, 200}, {610, 200}, {300, -20}, {300, 470}, {SHRT_MAX, 240}};
  for (const Style& style : kGameStyles) {
    for (const auto& place : kPlaces) {
      SCOPED_TRACE(testing::Message() << style.font << "," << style.direction << "," << style.size
                                      << " at " << place.x << "," << place.y);
      Restart();
      // Throws away what the restart marked, so that the next take holds the changes of the text
      // alone.
      platform::TakeDirtyRegion();
      SetTextStyle(style.font, style.direction, style.size);
      SetColor(15);
      OutTextXY(place.x, place.y, "Wg88.");
      platform::DirtyRegion changed = platform::TakeDirtyRegion();
      Ink ink = InkOf(15);
      if (ink.pixels == 0) {
        EXPECT_TRUE(changed.Empty());
        continue;
      }
      // The bounds must be equal to the ink, not merely hold it, so a text that marks its whole
      // box fails as well.
      ScreenRect bounds = changed.Bounds();
      EXPECT_EQ(bounds.x1, ink.x1);
      EXPECT_EQ(bounds.y1, ink.y1);
      EXPECT_EQ(bounds.x2, ink.x2);
      EXPECT_EQ(bounds.y2, ink.y2);
      int unmarked = 0;
      for (int y = ink.y1; y <= ink.y2; ++y) {
        for (int x = ink.x1; x <= ink.x2; ++x) {
          if (PixelAt(x, y) != 15) continue;
          bool marked = false;
          // The bounds can be right while the rectangles within them leave a gap, so each white
          // pixel has to be found in at least one rectangle.
          for (int i = 0; i < changed.count; ++i) {
            const ScreenRect& r = changed.rects[i];
            marked = marked || (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2);
          }
          if (!marked) ++unmarked;
        }
      }
      EXPECT_EQ(unmarked, 0);
    }
  }
}

// A text drawn again, in any style, at any place, after others: the same
// pixels as the first time it was drawn from the font.
TEST_F(Fonts, TextDrawnAgainIsDrawnAsTheFirstTime) {
  const struct {
    int16_t x, y;
  } kPlaces[] = {{300, 200}, {-20, 200}, {610, 200}, {300, -20}, {300, 470}, {SHRT_MIN, 240}};
  // The texts share characters, so a glyph kept from one of them can come up again in another, at
  // a different place.
  const char* const kTexts[] = {"88.", "8.", "Wg88."};
  std::vector<std::vector<uint8_t>> first;
  for (const Style& style : kGameStyles) {
    for (const char* text : kTexts) {
      for (const auto& place : kPlaces) {
        Draw(style, place.x, place.y, text);
        // Stored in the order style, text, place: 8 * 3 * 6 = 144 screens. The second pass has to
        // nest its loops in the same way, as it finds its picture by counting.
        first.push_back(Screenshot());
      }
    }
  }
  // Every style and text on one screen first, then each again alone.
  Restart();
  for (const Style& style : kGameStyles) {
    SetTextStyle(style.font, style.direction, style.size);
    for (const char* text : kTexts) OutTextXY(100, 100, text);
  }
  size_t drawn = 0;
  for (const Style& style : kGameStyles) {
    for (const char* text : kTexts) {
      for (const auto& place : kPlaces) {
        SCOPED_TRACE(testing::Message() << style.font << "," << style.direction << "," << style.size
                                        << " \"" << text << "\" at " << place.x << "," << place.y);
        // Clears by painting over rather than by a restart, so whatever the library has kept from
        // earlier texts is still in use for the next one.
        SetFillStyle(SolidFill, kUntouched);
        Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
        SetTextStyle(style.font, style.direction, style.size);
        SetColor(15);
        OutTextXY(place.x, place.y, text);
        EXPECT_TRUE(Screenshot() == first[drawn++]);
      }
    }
  }
}

TEST_F(Fonts, InitGraphBringsBackTheBitmapFont) {
  Draw(Style{0, 0, 1}, 100, 100, "88.");
  std::vector<uint8_t> bitmap = Screenshot();
  Restart();
  // Font, direction and size all differ from the first drawing, and no style is set after
  // InitGraph, so the pictures agree only if it resets all three.
  SetTextStyle(3, 1, 4);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SetColor(15);
  OutTextXY(100, 100, "88.");
  EXPECT_TRUE(Screenshot() == bitmap);
}

// The fonts read from files, each at one size, and font 3 in both directions.
const Style kStrokedStyles[] = {{1, 0, 3}, {2, 0, 4}, {3, 0, 4}, {3, 1, 4}, {5, 0, 3}};

TEST_F(Fonts, MissingFontFallsBackToTheBitmapFontAtSize1) {
  MoveToEmptyFolder();
  for (const Style& style : kStrokedStyles) {
    SCOPED_TRACE(testing::Message() << style.font << "," << style.direction);
    // The expected picture keeps the direction and gives up font and size: {3, 1, 4} must come out
    // as {0, 1, 1}.
    Draw(Style{0, style.direction, 1}, 200, 100, "Koniec");
    std::vector<uint8_t> expected = Screenshot();
    Draw(style, 200, 100, "Koniec");
    EXPECT_TRUE(Screenshot() == expected);
  }
  EXPECT_EQ(host.console, "");
}

// Read in binary so that offsets into the text are offsets into the file. A file that cannot be
// opened gives an empty string, which the caller has to check for.
std::string RealFontText() {
  std::ifstream in(std::string(GAME_DIR) + "/triplex.jhf", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Fonts, BadFontFileFallsBackToTheBitmapFontAtSize1) {
  std::string real = RealFontText();
  ASSERT_FALSE(real.empty());
  std::string first_glyphs = real.substr(0, real.find("\n 3218"));  // up to "%"
  std::string cut_in_the_last_glyph = real.substr(0, real.size() - 6);
  std::string blank_in_vertex = real;
  // Offsets from the first line end fall in the second glyph's line, whose first character is at +
  // 1. Five characters of id, three of count and the two bounds come first, so + 12 is the second
  // half of the first vertex; + 6 below starts the count and + 2 lies in the id.
  blank_in_vertex[real.find('\n') + 12] = ' ';
  std::string bad_count = real;
  bad_count.replace(real.find('\n') + 6, 3, " x2");
  std::string bad_id = real;
  bad_id[real.find('\n') + 2] = 'Q';
  std::string bounds_reversed = "    1  1ZJ\n" + real.substr(real.find('\n') + 1);
  std::string extra_data = real;
  // Adds one pair at the end of the first glyph, whose count stays as it was.
  extra_data.insert(real.find('\n'), "JZ");
  // Each entry departs from a readable font in one way, and the last is a single byte over the
  // size limit.
  const struct {
    const char* what;
    std::string content;
  } kBadFiles[] = {
      {"empty", ""},
      {"not a font", "This is not a font.\n"},
      {"too few glyphs", first_glyphs},
      {"cut inside the last glyph", cut_in_the_last_glyph},
      {"blank inside a vertex", blank_in_vertex},
      {"bad vertex count", bad_count},
      {"bad glyph id", bad_id},
      {"bounds reversed", bounds_reversed},
      {"more data than counted", extra_data},
      {"oversized", std::string(platform::kMaxFontFileBytes + 1, '\n')},
  };
  MoveToEmptyFolder();
  Draw(Style{0, 0, 1}, 200, 100, "88.");
  std::vector<uint8_t> expected = Screenshot();
  for (const auto& bad : kBadFiles) {
    SCOPED_TRACE(bad.what);
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before Draw opens the file. Opening it also empties the file left by the case before.
    std::ofstream(empty_dir / "triplex.jhf", std::ios::binary) << bad.content;
    Draw(Style{1, 0, 3}, 200, 100, "88.");
    EXPECT_TRUE(Screenshot() == expected);
  }
  EXPECT_EQ(host.console, "");
}

TEST_F(Fonts, FontFromAnotherFolderDoesNotHideAMissingFile) {
  Ink stroked = Draw(Style{1, 0, 3}, 200, 100, "88.");
  // Shows that the stroked font really was loaded first; without that, the low text after the move
  // would prove nothing.
  EXPECT_GT(stroked.Height(), 12);
  MoveToEmptyFolder();
  Ink fallback = Draw(Style{1, 0, 3}, 200, 100, "88.");
  EXPECT_LE(fallback.Height(), 8);
}

TEST_F(Fonts, FontThatAppearsIsReadAtItsNextSelection) {
  MoveToEmptyFolder();
  EXPECT_LE(Draw(Style{1, 0, 3}, 200, 100, "88.").Height(), 8);
  std::filesystem::copy_file(std::filesystem::path(GAME_DIR) / "triplex.jhf",
                             empty_dir / "triplex.jhf");
  // Selects the style again without a restart, so the file has to be looked for anew within the
  // same run. The second text is in yellow because the first, in white, is still on the screen.
  SetTextStyle(1, 0, 3);
  SetColor(14);
  OutTextXY(200, 100, "88.");
  EXPECT_GT(InkOf(14).Height(), 12);
}

TEST_F(Fonts, TextIsDrawnFromTheFontOfTheFolderOfTheRun) {
  Draw(Style{1, 0, 3}, 200, 100, "88.");
  std::vector<uint8_t> from_game_folder = Screenshot();
  MoveToEmptyFolder();
  // Puts another face under the same file name, so a picture equal to the first would mean that
  // the old folder's font was still in use.
  std::filesystem::copy_file(std::filesystem::path(GAME_DIR) / "sans.jhf",
                             empty_dir / "triplex.jhf");
  EXPECT_GT(Draw(Style{1, 0, 3}, 200, 100, "88.").Height(), 12);
  EXPECT_FALSE(Screenshot() == from_game_folder);
}

TEST(StrokedFontFile, GameFacesHaveEveryPrintableGlyph) {
  static platform::StrokedFont font;
  for (const char* name : {"triplex.jhf", "small.jhf", "sans.jhf", "script.jhf"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(GAME_DIR) + "/" + name;
    ASSERT_TRUE(platform::LoadStrokedFont(path.c_str(), font));
    EXPECT_GE(font.glyph_count, platform::kStrokedRequiredGlyphs);
    // Rows count downwards, so the top is the smaller number.
    EXPECT_LT(font.top, font.bottom);
  }
}

TEST(StrokedFontFile, GlyphWrappedOverLinesReadsAsOneLine) {
  std::string real = RealFontText();
  // The same font as the original distribution wraps it: 72 characters a
  // line, CR LF line ends.
  std::string wrapped;
  std::istringstream lines(real);
  for (std::string line; std::getline(lines, line);) {
    // A line of 150 characters becomes pieces of 72, 72 and 6, each with its own CR LF.
    for (size_t start = 0; start < line.size(); start += 72) {
      wrapped += line.substr(start, 72) + "\r\n";
    }
  }
  // Changing LF to CR LF alone adds one character a line, 96 for 96 lines. Growth beyond 192 shows
  // that lines were really cut.
  ASSERT_GT(wrapped.size(), real.size() + 2 * 96);

  static platform::StrokedFont one_line, over_lines;
  ASSERT_TRUE(platform::ParseStrokedFont(real.data(), real.size(), one_line));
  ASSERT_TRUE(platform::ParseStrokedFont(wrapped.data(), wrapped.size(), over_lines));
  // The counts are asserted because the loops below index both fonts by the first one's counts.
  ASSERT_EQ(one_line.glyph_count, over_lines.glyph_count);
  ASSERT_EQ(one_line.vertex_count, over_lines.vertex_count);
  for (int i = 0; i < one_line.glyph_count; ++i) {
    EXPECT_EQ(one_line.glyphs[i].left, over_lines.glyphs[i].left);
    EXPECT_EQ(one_line.glyphs[i].right, over_lines.glyphs[i].right);
    EXPECT_EQ(one_line.glyphs[i].count, over_lines.glyphs[i].count);
  }
  for (int v = 0; v < one_line.vertex_count; ++v) {
    EXPECT_EQ(one_line.vertices[v].x, over_lines.vertices[v].x);
    EXPECT_EQ(one_line.vertices[v].y, over_lines.vertices[v].y);
  }
}

TEST_F(Fonts, PenUpSeparatesStrokesAndALoneVertexIsADot) {
  // A font of blanks, except "-": two strokes on one row with the pen lifted
  // between them, and ".": one vertex.
  std::string font;
  for (int c = 32; c <= 126; ++c) {
    if (c == '-') {
      // After the id and the count of 6 pairs come the bounds F^ and five vertices, each letter
      // measured from 'R'. FR to NR runs from x = -12 to -4, the pair " R" lifts the pen, and VR
      // to ^R runs from 4 to 12, all at y = 0.
      font += "   13  6F^FRNR RVR^R\n";
    } else if (c == '.') {
      // The count of 2 takes in the bounds JZ, which leaves one vertex, RR, at the origin.
      font += "   14  2JZRR\n";
    } else {
      // Bounds alone: the character takes up width but has nothing to draw.
      font += "    1  1JZ\n";
    }
  }
  MoveToEmptyFolder();
  std::ofstream(empty_dir / "sans.jhf", std::ios::binary) << font;

  Ink dash = Draw(Style{3, 0, 4}, 200, 100, "-");
  EXPECT_EQ(dash.Height(), 1);
  int gaps = 0;
  // Counts the steps from a white pixel to one that is not. Column x2 is white by definition, so a
  // gap that opens also closes, and a single one means two strokes.
  for (int x = dash.x1; x < dash.x2; ++x) {
    gaps += PixelAt(x, dash.y1) == 15 && PixelAt(x + 1, dash.y1) != 15;
  }
  EXPECT_EQ(gaps, 1);

  Ink dot = Draw(Style{3, 0, 4}, 200, 100, ".");
  EXPECT_EQ(dot.pixels, 1);
}

}  // namespace
