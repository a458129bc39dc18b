// Graphics: exact pixel coverage of lines, boxes and pens, images captured
// from the graphics layer and put back stretched.
#include <gtest/gtest.h>

#include <cstring>

#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

using GraphicsTest = ConsoleTest;

namespace {
// Values as pixel() returns them, in 0xRRGGBB form. The drawing calls take colour numbers instead:
// 15 reads back as white, 5 as red, 11 as cyan and 0 as black, while 13 and 9 are compared below
// with the literals 0xFFFF00 and 0x00FF00.
constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kCyan = 0x00FFFF, kBlack = 0;
}

TEST_F(GraphicsTest, LineDrawsBothEndPixels) {
  drawLine(0, 10, 20, 451, 20, 15);
  // ASSERT ends the test at the first gap, so a missing line does not report up to 442 pixels one
  // by one.
  for (int x = 10; x <= 451; ++x) ASSERT_EQ(pixel(x, 20), kWhite) << x;
  EXPECT_EQ(pixel(9, 20), kBlack);
  EXPECT_EQ(pixel(452, 20), kBlack);
  EXPECT_EQ(pixel(100, 19), kBlack);
  EXPECT_EQ(layerPixel(451, 20), kWhite);

  drawLine(0, 5, 300, 5, 300, 5);  // a single point
  EXPECT_EQ(pixel(5, 300), kRed);
  EXPECT_EQ(pixel(6, 301), kBlack);

  drawLine(0, 100, 100, 90, 105, 13);  // shallow, right to left
  EXPECT_EQ(pixel(100, 100), 0xFFFF00u);
  EXPECT_EQ(pixel(90, 105), 0xFFFF00u);
}

TEST_F(GraphicsTest, BoxOutlineIsInclusiveAndNormalised) {
  drawBox(0, 459, 359, 460, 376, 5);
  int count = 0;
  // The scan leaves a margin around the box, so a stray red pixel next to it breaks the count as
  // surely as a missing one. Columns 459 and 460 over rows 359 to 376 make 2 * 18 = 36.
  for (int y = 350; y < 384; ++y)
    for (int x = 450; x < 470; ++x) count += pixel(x, y) == kRed;
  EXPECT_EQ(count, 2 * 18);

  drawBox(0, 120, 120, 100, 100, 15);  // corners in the other order
  EXPECT_EQ(pixel(100, 100), kWhite);
  EXPECT_EQ(pixel(120, 120), kWhite);
  EXPECT_EQ(pixel(110, 110), kBlack);  // inside untouched
}

TEST_F(GraphicsTest, FillBoxCoversTheSameRectangleEitherWay) {
  fillBox(0, 10, 10, 30, 30, 11);
  // The same box moved 40 pixels right, with its corners given in the opposite order. Each pixel
  // can therefore be compared with the one at x + 40.
  fillBox(0, 70, 30, 50, 10, 11);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(pixel(x, y), pixel(x + 40, y)) << x << "," << y;
      bool inside = x >= 10 && x <= 30 && y >= 10 && y <= 30;
      ASSERT_EQ(pixel(x, y), inside ? kCyan : kBlack);
    }
  }
}

TEST_F(GraphicsTest, DottedBoxLeavesThePixelsBetweenTheDots) {
  fillBox(0, 0, 0, 100, 100, 11);
  drawBox(0, 10, 10, 30, 30, 0, kDotted);
  int dots = 0, kept = 0;
  for (int x = 10; x <= 30; ++x) {
    if (pixel(x, 10) == kBlack) ++dots;
    if (pixel(x, 10) == kCyan) ++kept;
  }
  EXPECT_GT(dots, 5);
  EXPECT_GT(kept, 5);
  // The top edge has 30 - 10 + 1 = 21 pixels, and each must be either a dot or untouched fill, so
  // no third colour can appear.
  EXPECT_EQ(dots + kept, 21);
  EXPECT_EQ(pixel(20, 20), kCyan);
}

TEST_F(GraphicsTest, DrawingFunctionsAndRelativePoints) {
  fillBox(0, 0, 0, 50, 50, 11);
  Shape xorLine;
  xorLine.x1 = 0;
  xorLine.y1 = 5;
  xorLine.x2 = 50;
  xorLine.y2 = 5;
  xorLine.color = 15;
  xorLine.function = 4;
  drawShape(0, xorLine);
  // 0x00FFFF XOR 0xFFFFFF is 0xFF0000.
  EXPECT_EQ(pixel(10, 5), 0xFF0000u);  // cyan XOR white

  Shape relative;
  relative.step1 = true;  // from the last point (50, 5) ...
  relative.x1 = -10;
  relative.y1 = 10;
  relative.step2 = true;  // ... to 5 pixels right of that
  relative.x2 = 5;
  relative.y2 = 0;
  relative.color = 13;
  drawShape(0, relative);
  // (50, 5) plus (-10, 10) gives (40, 15), and 5 further right gives (45, 15), which then becomes
  // the last point.
  EXPECT_EQ(pixel(40, 15), 0xFFFF00u);
  EXPECT_EQ(pixel(45, 15), 0xFFFF00u);
  EXPECT_EQ(window().lastPointX, 45);

  plotPoint(0, 3.5, 30.5, 5);  // ties to even: (4, 30)
  // Rounding halves upwards would have put this point at (4, 31).
  EXPECT_EQ(pixel(4, 30), kRed);
}

TEST_F(GraphicsTest, CaptureTakesTheGraphicsLayerOnlyAndPutStretchesTo21) {
  fillBox(0, 168, 216, 187, 235, 11);
  // Two differently coloured corners make a flipped or shifted copy visible.
  plotPoint(0, 168, 216, 5);   // corner pixel
  plotPoint(0, 187, 235, 13);  // opposite corner
  locate(0, 21, 13);           // text over the box: cells (21..22, 13) cover x 168..183, y 208..223
  printText(0, "WW");
  ImageArray image{};
  captureImage(0, 168, 216, false, 187, 235, image);
  std::int32_t header[3];
  // The array starts with three 32-bit numbers. Copying the bytes out avoids reading the array's
  // storage through a pointer of another type.
  std::memcpy(header, image.data(), sizeof header);
  EXPECT_EQ(header[0], 40);
  EXPECT_EQ(header[1], 20);
  EXPECT_EQ(header[2], 20);

  putImage(0, 300, 100, true, 20, 20, image);
  // 21 x 21 pixels, the corners where they were, no text in the copy.
  for (int y = 100; y <= 120; ++y) {
    for (int x = 300; x <= 320; ++x) {
      std::uint32_t p = pixel(x, y);
      ASSERT_TRUE(p == kCyan || p == kRed || p == 0xFFFF00) << x << "," << y;
    }
  }
  // Offsets of 20 with inclusive corners reach (320, 120), so 20 source pixels are spread over 21
  // in each direction.
  EXPECT_EQ(pixel(300, 100), kRed);
  EXPECT_EQ(pixel(320, 120), 0xFFFF00u);
  EXPECT_EQ(pixel(321, 110), kBlack);
  EXPECT_EQ(pixel(310, 121), kBlack);
  EXPECT_EQ(layerPixel(320, 120), 0xFFFF00u);
}

TEST_F(GraphicsTest, StretchRepeatsOneRowAndOneColumn) {
  // A 20 x 20 image of distinct columns: column i has red level i.
  for (int x = 0; x < 20; ++x) drawLine(0, 10 + x, 10, 10 + x, 29, x % 16);
  ImageArray image{};
  captureImage(0, 10, 10, false, 29, 29, image);
  putImage(0, 100, 100, true, 20, 20, image);
  std::set<int> seen;
  int repeats = 0;
  for (int x = 100; x <= 120; ++x) {
    std::uint32_t p = pixel(x, 110);
    if (x > 100 && p == pixel(x - 1, 110)) ++repeats;
  }
  // Columns 0 and 16 share a colour number (x % 16), so allow that pair too.
  EXPECT_GE(repeats, 1);
  EXPECT_LE(repeats, 2);
}

TEST_F(GraphicsTest, ImageErrorsComeBeforeAnyDrawing) {
  ImageArray image{};
  captureImage(0, 0, 0, false, 19, 19, image);
  EXPECT_EQ(test::endOf([&] { putImage(0, -9, 0, true, 20, 20, image); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);

  // The error ended the previous run, so every further case begins a new one.
  start("");
  EXPECT_EQ(test::endOf([&] { captureImage(0, -9, 5, false, 10, 10, image); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);

  start("");
  std::array<std::int16_t, 100> small{};
  // The same 20 x 20 area as above, but with only 200 bytes to hold it.
  EXPECT_EQ(test::endOf([&] { captureImage(0, 0, 0, false, 19, 19, small); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
  EXPECT_EQ(run().errorLocation, 54 * 256 + 4);

  start("");
  EXPECT_EQ(test::endOf([] { drawLine(0, 0, 0, 5, 5, 16); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
  start("");
  EXPECT_EQ(test::endOf([] { drawLine(0, 0, 0, 5e12, 5, 1); }), EndReason::RuntimeError);
  // A coordinate too large for a 32-bit integer gives error 6, not the 5 of a bad argument, and
  // the last point stays where it was.
  EXPECT_EQ(run().errorCode, 6);
  EXPECT_EQ(window().lastPointX, 0);
}

TEST_F(GraphicsTest, ClippedDrawingStaysOnTheScreen) {
  drawLine(0, -1000000, -5, 2000000, 200, 15);
  fillBox(0, -50, -50, 10000, 5, 9);
  drawBox(0, -3, -3, 700, 400, 5, kDotted);
  // The fill covers rows 0 to 5 over the line. All four edges of the dotted box lie outside the
  // 640 x 384 window, so no dot lands on these pixels.
  EXPECT_EQ(pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(pixel(639, 3), 0x00FF00u);
}
