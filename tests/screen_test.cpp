// The character screen: placement, the fit rule, separators, wrapping,
// scrolling, double-byte characters and the colour rule.
#include <gtest/gtest.h>

#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

using ScreenTest = ConsoleTest;

TEST_F(ScreenTest, FitRuleBreaksBeforeAnItemThatWouldRunPastTheLine) {
  locate(0, 78, 5);
  printText(0, "abc");
  EXPECT_EQ(rowText(6).substr(0, 3), "abc");
  EXPECT_EQ(rowText(5).substr(78), "  ");
  EXPECT_EQ(window().cursorColumn, 3);
  EXPECT_EQ(window().cursorRow, 6);
}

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
  std::string expected = "\x83\x6d\x83\x8b\x83\x55\x81\x5b\x83\x4f\x81\x49  A";
  EXPECT_EQ(rowText(1).substr(10, expected.size()), expected);
  EXPECT_EQ(window().cursorColumn, 10 + static_cast<int>(expected.size()));
}

TEST_F(ScreenTest, PendingLeadByteCompletesOrIsDropped) {
  locate(0, 5, 0);
  outputBytes(window(), "\x90");
  EXPECT_EQ(window().pendingLeadByte, 0x90);
  EXPECT_EQ(cell(5, 0).character, ' ');
  EXPECT_EQ(window().cursorColumn, 6);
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
  EXPECT_EQ(window().pendingLeadByte, 0);
}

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
    EXPECT_EQ(window().cursorColumn, static_cast<int>(std::string(c.text).size()));
    ++row;
  }
}

TEST_F(ScreenTest, SeparatorsNewlineAndCommaZones) {
  locate(0, 3, 2);
  printText(0, "x", Separator::Newline);
  EXPECT_EQ(window().cursorColumn, 0);
  EXPECT_EQ(window().cursorRow, 3);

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
  EXPECT_EQ(normal, (std::set<std::uint32_t>{0x00FFFF, 0xFFFF00}));

  setColor(0, 10);
  locate(0, 0, 1);
  printText(0, "W");
  EXPECT_EQ(window().textMode, TextMode::NormalBright);
  std::set<std::uint32_t> reverse;
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 8; ++x) reverse.insert(pixel(x, y));
  // Reverse text: black glyph (the background colour) on a red cell.
  EXPECT_EQ(reverse, (std::set<std::uint32_t>{0x000000, 0xFF0000}));
}

TEST_F(ScreenTest, SetColorWithReverseModeDropsToNormalTwin) {
  setColor(0, 12, std::nullopt, std::nullopt, 5);
  setColor(0, 3);
  EXPECT_EQ(window().textMode, TextMode::NormalBright);
  setColor(0, std::nullopt, std::nullopt, std::nullopt, 1);
  setColor(0, 9);
  setColor(0, 2);
  EXPECT_EQ(window().textMode, TextMode::NormalDark);
}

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
