// The character screen: placement, the fit rule, separators, wrapping,
// scrolling, double-byte characters and the colour rule.
#include <gtest/gtest.h>

#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

using ScreenTest = ConsoleTest;

// The item is placed as a whole: three characters from column 78 would need columns up to 80, one
// past the last, so all of "abc" moves to row 6 and columns 78 and 79 stay blank.
TEST_F(ScreenTest, FitRuleBreaksBeforeAnItemThatWouldRunPastTheLine) {
  locate(0, 78, 5);
  printText(0, "abc");
  EXPECT_EQ(rowText(6).substr(0, 3), "abc");
  EXPECT_EQ(rowText(5).substr(78), "  ");
  EXPECT_EQ(window().cursorColumn, 3);
  EXPECT_EQ(window().cursorRow, 6);
}

// Sixteen characters from column 64 end exactly at column 79. That still fits, so no break comes
// first, but the cursor may not rest at column 80 and goes to the start of row 4.
TEST_F(ScreenTest, PrintEndingAtTheLastColumnWrapsTheCursor) {
  locate(0, 64, 3);
  printText(0, "0123456789abcdef");
  EXPECT_EQ(rowText(3).substr(64), "0123456789abcdef");
  EXPECT_EQ(window().cursorColumn, 0);
  EXPECT_EQ(window().cursorRow, 4);
}

TEST_F(ScreenTest, DoubleByteCharacterAtTheLastColumnMovesToTheNextRow) {
  locate(0, 79, 2);
  // Two columns do not fit at column 79, so the fit rule breaks first; print
  // through the raw output to reach the cut rule itself.
  outputBytes(window(), "\x90\xed");  // 戦
  // The two halves of a character are never split across rows: column 79 is left blank and the
  // pair takes columns 0 and 1 below, which puts the cursor at 2.
  EXPECT_EQ(cell(79, 2).character, ' ');
  EXPECT_EQ(cell(0, 3).character, 0x90);
  EXPECT_EQ(cell(0, 3).byteKind, ByteKind::Lead);
  EXPECT_EQ(cell(1, 3).character, 0xED);
  EXPECT_EQ(cell(1, 3).byteKind, ByteKind::Trail);
  EXPECT_EQ(window().cursorColumn, 2);
}

TEST_F(ScreenTest, UnicodeTextBecomesShiftJisCells) {
  locate(0, 10, 1);
  printText(0, "ノルザーグ！  A");
  // One cell holds one byte, so the length of this string is also its width: six characters of two
  // bytes, two spaces and the A make 15 columns, and the cursor ends at 25.
  std::string expected = "\x83\x6d\x83\x8b\x83\x55\x81\x5b\x83\x4f\x81\x49  A";
  EXPECT_EQ(rowText(1).substr(10, expected.size()), expected);
  EXPECT_EQ(window().cursorColumn, 10 + static_cast<int>(expected.size()));
}

TEST_F(ScreenTest, PendingLeadByteCompletesOrIsDropped) {
  locate(0, 5, 0);
  outputBytes(window(), "\x90");
  // A lead byte alone is held back: its cell stays blank, yet the cursor already moves from 5 to
  // 6. The trail byte must arrive at that position to fill both cells, 5 and 6.
  EXPECT_EQ(window().pendingLeadByte, 0x90);
  EXPECT_EQ(cell(5, 0).character, ' ');
  EXPECT_EQ(window().cursorColumn, 6);
  // The literal is in two pieces because a hex escape takes in every hex digit after it, and A is
  // one.
  outputBytes(window(),
              "\xed"
              "A");
  EXPECT_EQ(cell(5, 0).character, 0x90);
  EXPECT_EQ(cell(6, 0).character, 0xED);
  EXPECT_EQ(cell(7, 0).character, 'A');

  // With the cursor moved in between, the held byte is dropped.
  locate(0, 20, 0);
  outputBytes(window(), "\x90");
  locate(0, 30, 0);
  outputBytes(window(), "B");
  EXPECT_EQ(cell(20, 0).character, ' ');
  EXPECT_EQ(cell(30, 0).character, 'B');
  // Zero means that no lead byte is held.
  EXPECT_EQ(window().pendingLeadByte, 0);
}

// Single-byte text written over a row of double-byte characters: a
// character cut at either end of the text loses its other half (a space
// left in its place), one wholly under the text is gone, and the rest stay.
// The expected row is worked out one byte at a time, as the rule reads.
TEST_F(ScreenTest, TextOverDoubleByteCharactersBreaksOnlyTheCutOnes) {
  struct Case {
    int column, count;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 4}, {0, 8}, {5, 1}, {76, 4}, {77, 3}};
  const std::string row = "\x88\x9f\x88\xa0\x88\xa1\x88\xa2";  // four double-byte characters
  for (const Case& c : cases) {
    SCOPED_TRACE("text of " + std::to_string(c.count) + " at column " + std::to_string(c.column));
    const int start = c.column < 70 ? 0 : 72;
    locate(0, start, 4);
    outputBytes(window(), row);
    // What it should leave, one cell at a time.
    struct Expected {
      std::uint8_t character;
      ByteKind kind;
    };
    std::vector<Expected> model(kColumns, {' ', ByteKind::Single});
    for (int k = 0; k < 8; ++k) {
      model[start + k] = {static_cast<std::uint8_t>(row[k]), k % 2 == 0 ? ByteKind::Lead : ByteKind::Trail};
    }
    for (int k = 0; k < c.count; ++k) {
      const int at = c.column + k;
      if (model[at].kind == ByteKind::Lead) model[at + 1] = {' ', ByteKind::Single};
      if (model[at].kind == ByteKind::Trail) model[at - 1] = {' ', ByteKind::Single};
      model[at] = {static_cast<std::uint8_t>('a' + k), ByteKind::Single};
    }
    locate(0, c.column, 4);
    outputBytes(window(), std::string("abcdefgh").substr(0, c.count));
    for (int column = 0; column < kColumns; ++column) {
      EXPECT_EQ(cell(column, 4).character, model[column].character) << "column " << column;
      EXPECT_EQ(cell(column, 4).byteKind, model[column].kind) << "column " << column;
    }
    const int end = c.column + c.count;
    EXPECT_EQ(window().cursorColumn, end % kColumns);
    EXPECT_EQ(window().cursorRow, end == kColumns ? 5 : 4);
    clearScreen(0, 0);
  }
}

// Text running past the last column goes on at the start of the next row,
// where it cuts what it meets there as on any row.
TEST_F(ScreenTest, TextWrappingOntoADoubleByteCharacterCutsIt) {
  locate(0, 0, 8);
  outputBytes(window(), "\x88\x9f\x88\xa0");
  locate(0, 77, 7);
  outputBytes(window(), "abcde");
  EXPECT_EQ(rowText(7).substr(77), "abc");
  EXPECT_EQ(cell(0, 8).character, 'd');
  EXPECT_EQ(cell(1, 8).character, 'e');
  EXPECT_EQ(cell(1, 8).byteKind, ByteKind::Single);
  EXPECT_EQ(cell(2, 8).character, 0x88);
  EXPECT_EQ(cell(2, 8).byteKind, ByteKind::Lead);
  EXPECT_EQ(window().cursorColumn, 2);
  EXPECT_EQ(window().cursorRow, 8);
}

// A lead byte just before a line break has no second byte in its piece: it
// is held, its cell a space, and the break moves the cursor, so it is dropped.
TEST_F(ScreenTest, LeadByteBeforeALineBreakIsHeldThenDropped) {
  locate(0, 10, 2);
  outputBytes(window(), "A\x90\r\nB");
  EXPECT_EQ(cell(10, 2).character, 'A');
  EXPECT_EQ(cell(11, 2).character, ' ');
  EXPECT_EQ(cell(11, 2).byteKind, ByteKind::Single);
  EXPECT_EQ(cell(0, 3).character, 'B');
  EXPECT_EQ(cell(0, 3).byteKind, ByteKind::Single);
  EXPECT_EQ(window().pendingLeadByte, 0);
  EXPECT_EQ(window().cursorColumn, 1);
  EXPECT_EQ(window().cursorRow, 3);
}

// A number that is not negative gets a blank where the minus would stand, and a fraction below one
// loses its leading zero: 0.5 prints as " .5 ".
TEST_F(ScreenTest, NumbersPrintWithSignPositionAndTrailingSpace) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{5, " 5 "}, {-3, "-3 "}, {33, " 33 "}, {0, " 0 "}, {0.5, " .5 "}, {-2.25, "-2.25 "}};
  int row = 0;
  for (const Case& c : cases) {
    locate(0, 0, row);
    printText(0, c.value);
    EXPECT_EQ(rowText(row).substr(0, std::string(c.text).size()), c.text) << c.value;
    // A printed trailing space looks like an untouched cell in the row text; only the cursor shows
    // that it was written, at column 3 after " 5 ".
    EXPECT_EQ(window().cursorColumn, static_cast<int>(std::string(c.text).size()));
    ++row;
  }
}

TEST_F(ScreenTest, SeparatorsNewlineAndCommaZones) {
  locate(0, 3, 2);
  printText(0, "x", Separator::Newline);
  EXPECT_EQ(window().cursorColumn, 0);
  EXPECT_EQ(window().cursorRow, 3);

  // Comma zones start at multiples of 14, and a cursor already on a start moves a full zone on, 14
  // to 28. From 56 the next start would be 70, where only ten columns remain, so the cursor goes
  // to the next row instead.
  struct Case {
    int from, to, row;
  } cases[] = {{0, 14, 4}, {13, 14, 4}, {14, 28, 4}, {41, 42, 4}, {55, 56, 4}, {56, 0, 5}};
  for (const Case& c : cases) {
    locate(0, c.from, 4);
    printText(0, "", Separator::Comma);
    EXPECT_EQ(window().cursorColumn, c.to) << c.from;
    EXPECT_EQ(window().cursorRow, c.row) << c.from;
  }
}

// A value too wide for its field is printed in full behind a percent sign. The minus takes a digit
// place, so -5 fits "##" and -15 does not. The two asterisks count as places and fill the blanks,
// and 2.25 is a tie that rounds up to 2.3.
TEST_F(ScreenTest, PrintUsingRightAlignsAndOverflowsWithPercent) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } cases[] = {{"##", 5, " 5"},     {"###", 7, "  7"},    {"###", 1234, "% 1234"}, {"#", 9, "9"},
               {"###", 120, "120"}, {"##", -5, "-5"},     {"##", -15, "%-15"},     {"#.#", 2.25, "2.3"},
               {"**##", 7, "***7"}, {"x## y", 3, "x 3 y"}};
  int row = 0;
  for (const Case& c : cases) {
    locate(0, 0, row);
    printUsing(0, c.format, c.value);
    EXPECT_EQ(rowText(row).substr(0, std::string(c.text).size()), c.text) << c.format;
    ++row;
  }
}

// A newline on row 23 moves every row up by one: row 1 lands on row 0, "last" on row 22, and the
// cursor stays on the emptied bottom row.
TEST_F(ScreenTest, LineBreakOnTheLastRowScrollsTheText) {
  locate(0, 0, 1);
  printText(0, "second");
  locate(0, 0, 23);
  printText(0, "last", Separator::Newline);
  EXPECT_EQ(rowText(0).substr(0, 6), "second");
  EXPECT_EQ(rowText(22).substr(0, 4), "last");
  EXPECT_EQ(rowText(23), std::string(80, ' '));
  EXPECT_EQ(window().cursorRow, 23);
}

TEST_F(ScreenTest, ClearScreenResetsCursorTextAndGraphics) {
  fillBox(0, 0, 0, 100, 100, 9);
  locate(0, 40, 12);
  printText(0, "text");
  clearScreen(0, 0);
  EXPECT_EQ(window().cursorColumn, 0);
  EXPECT_EQ(window().cursorRow, 0);
  EXPECT_EQ(rowText(12), std::string(80, ' '));
  EXPECT_EQ(layerPixel(50, 50), 0x000000u);
  EXPECT_EQ(pixel(50, 50), 0x000000u);
}

// Every mode of clearScreen on a screen with text, graphics and a pending
// lead byte. The text region is the whole screen, so the modes that clear the
// region's rows (1) and all rows (4) do the same, and the rows above and
// below the region (2, 3) are none.
TEST_F(ScreenTest, ClearScreenModesClearTheirPart) {
  struct Case {
    int mode;
    bool textCleared;
    bool cursorHome;
    bool graphicsCleared;
  };
  const Case cases[] = {
      {0, true, true, true},    {1, true, true, false}, {2, false, false, false},
      {3, false, false, false}, {4, true, true, false}, {5, false, false, true},
  };
  for (const Case& c : cases) {
    start("");
    fillBox(0, 0, 0, 100, 100, 9);
    locate(0, 40, 0);
    printText(0, "top");
    locate(0, 40, 23);
    printText(0, "bottom");
    locate(0, 10, 5);
    outputBytes(window(), "\x90");  // a lead byte waiting for its trail
    clearScreen(0, c.mode);
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(rowText(0).substr(40, 3), c.textCleared ? "   " : "top");
    EXPECT_EQ(rowText(23).substr(40, 6), c.textCleared ? "      " : "bottom");
    EXPECT_EQ(window().cursorColumn, c.cursorHome ? 0 : 11);
    EXPECT_EQ(window().cursorRow, c.cursorHome ? 0 : 5);
    EXPECT_EQ(window().pendingLeadByte, 0);
    EXPECT_EQ(layerPixel(50, 50), c.graphicsCleared ? 0x000000u : 0x00FF00u);
    EXPECT_EQ(pixel(50, 50), c.graphicsCleared ? 0x000000u : 0x00FF00u);
  }
}

TEST_F(ScreenTest, SpacesOverTextShowTheGraphicsAgain) {
  fillBox(0, 0, 0, 639, 383, 11);
  locate(0, 0, 0);
  printText(0, "WWWW");
  // Shows first that the text changed some pixels of its four cells, 32 by 16; without this the
  // check after the spaces would pass even if nothing had been drawn.
  bool inked = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) inked |= pixel(x, y) != 0x00FFFF;
  EXPECT_TRUE(inked);
  locate(0, 0, 0);
  printText(0, spaces(4));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(x, y), 0x00FFFFu) << x << "," << y;
}

TEST_F(ScreenTest, ColourRuleNormalAndReverse) {
  fillBox(0, 0, 0, 639, 383, 11);
  setColor(0, 6);
  locate(0, 0, 0);
  printText(0, "W");
  // Normal text: the glyph in the bright colour, the graphics around it.
  std::set<std::uint32_t> normal;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) normal.insert(pixel(x, y));
  // Comparing whole sets also rules out any third colour, such as a black cell behind the glyph.
  EXPECT_EQ(normal, (std::set<std::uint32_t>{0x00FFFF, 0xFFFF00}));

  setColor(0, 10);
  locate(0, 0, 1);
  printText(0, "W");
  // The mode stays normal: the reversal comes from colour 10 itself.
  EXPECT_EQ(window().textMode, TextMode::NormalBright);
  std::set<std::uint32_t> reverse;
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 8; ++x) reverse.insert(pixel(x, y));
  // Reverse text: black glyph (the background colour) on a red cell.
  EXPECT_EQ(reverse, (std::set<std::uint32_t>{0x000000, 0xFF0000}));
}

// A colour from the normal range, given alone, also settles the text mode. After mode 5 it becomes
// the bright one; after mode 1 it is the dark one, even with colour 9 set in between.
TEST_F(ScreenTest, SetColorWithReverseModeDropsToNormalTwin) {
  setColor(0, 12, std::nullopt, std::nullopt, 5);
  setColor(0, 3);
  EXPECT_EQ(window().textMode, TextMode::NormalBright);
  setColor(0, std::nullopt, std::nullopt, std::nullopt, 1);
  setColor(0, 9);
  setColor(0, 2);
  EXPECT_EQ(window().textMode, TextMode::NormalDark);
}

// A filled box over printed text covers what it covers whether or not the
// text was on the screen before it: text still waiting to be drawn shows as
// if drawn at the print. Boxes whose edges cut a double-byte character show
// its uncovered half, and a box holding whole cells leaves them covered.
TEST_F(ScreenTest, FilledBoxOverTextShowsWhatTextDrawnFirstShows) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {88, 70, 200, 110},  // left edge cuts the first character, the rest covered
      {60, 80, 87, 95},    // right edge cuts it: the first half covered
      {84, 80, 116, 95},   // both edges inside characters
      {60, 84, 200, 90},   // rows only partly covered
      {80, 80, 111, 95},   // whole characters exactly
  };
  auto play = [&](const Case& c, bool shownFirst) {
    clearScreen(0, 0);
    fillBox(0, 0, 0, 639, 383, 1);
    locate(0, 10, 5);
    printText(0, "あいう");
    printText(0, "AB");
    if (shownFirst) (void)picture(window());
    fillBox(0, c.x1, c.y1, c.x2, c.y2, 11);
    return std::vector<std::uint32_t>(picture(window()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("box " + std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                 std::to_string(c.y2));
    const std::vector<std::uint32_t> expected = play(c, true);
    EXPECT_TRUE(play(c, false) == expected);
  }
}

// Graphics drawn later cover the text on the picture but leave its cells alone, so a repaint
// brings the glyph back on top. The box is exactly one cell, 8 by 16, and holds no white, so white
// pixels can only be the glyph.
TEST_F(ScreenTest, RepaintDrawsTextOverLaterGraphics) {
  locate(0, 0, 0);
  printText(0, "W");
  fillBox(0, 0, 0, 7, 15, 11);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(x, y), 0x00FFFFu);
  repaint(window());
  bool inked = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) inked |= pixel(x, y) == 0xFFFFFF;
  EXPECT_TRUE(inked);
}

// The error location packs a number shared by all calls of one function into the high part and the
// argument's position into the low byte, with the window as argument 1. The row of locate is
// third, giving 183 * 256 + 3 = 46851. A bad format in printUsing is the exception, reported as 1
// although it is passed second.
TEST_F(ScreenTest, RefusedArgumentsRaiseError5BeforeAnyChange) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int location;
  } cases[] = {
      {"colour 16", [] { setColor(0, 16); }, 51 * 256 + 2},
      {"mode 2", [] { setColor(0, std::nullopt, std::nullopt, std::nullopt, 2); }, 51 * 256 + 5},
      {"column 80", [] { locate(0, 80, 0); }, 183 * 256 + 2},
      {"row -1", [] { locate(0, 0, -1); }, 183 * 256 + 3},
      {"cursor flag 2", [] { locate(0, 0, 0, 2); }, 183 * 256 + 4},
      {"clear mode 6", [] { clearScreen(0, 6); }, 52 * 256 + 2},
      {"spaces -1", [] { spaces(-1); }, 156 * 256 + 1},
      {"format without field", [] { printUsing(0, "abc", 1); }, 97 * 256 + 1},
  };
  for (const Case& c : cases) {
    start("");
    locate(0, 7, 7);
    EXPECT_EQ(test::endOf(c.call), EndReason::RuntimeError) << c.what;
    EXPECT_EQ(run().errorCode, 5) << c.what;
    EXPECT_EQ(run().errorLocation, c.location) << c.what;
  }
}
