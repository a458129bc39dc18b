// The graphics layer: lines, boxes, points and images, drawn twice with the
// same parameters: on the window's screen and on the graphics layer that
// repaints it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "console/errors.h"
#include "console/run_state.h"
#include "console/window_state.h"

namespace console {

namespace {

// Xor and Invert are masked to 24 bits so that the top byte stays zero. Invert ignores rgb. Xor of
// 0x00FF00 with 0xFFFFFF gives 0xFF00FF, and a second Xor brings 0x00FF00 back, which is why the
// callers take care not to touch a pixel twice.
std::uint32_t combine(std::uint32_t under, std::uint32_t rgb, Raster raster) {
  switch (raster) {
    case Raster::Copy: return rgb;
    case Raster::And: return under & rgb;
    case Raster::Or: return under | rgb;
    case Raster::Xor: return (under ^ rgb) & 0xFFFFFF;
    case Raster::Invert: return ~under & 0xFFFFFF;
  }
  return rgb;
}

inline void setPixel(MainWindow& w, std::int64_t x, std::int64_t y, std::uint32_t rgb, Raster raster) {
  // Callers rely on this check and pass coordinates off the screen freely; without it x =
  // kScreenWidth would land on the first pixel of the next row.
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
  // Each buffer is combined with its own old value, since the two can differ where text stands on
  // the screen.
  w.screenPixels[i] = combine(w.screenPixels[i], rgb, raster);
  w.graphicsLayer[i] = combine(w.graphicsLayer[i], rgb, raster);
  w.dirty = true;
}

// Four pixels as one value, so that a run of one colour is stored four
// pixels at a time.
typedef std::uint32_t Pixels4 __attribute__((vector_size(16)));

// count pixels from out on in one colour.
void fillPixels(std::uint32_t* out, std::int64_t count, std::uint32_t rgb) {
  const Pixels4 four = {rgb, rgb, rgb, rgb};
  std::int64_t i = 0;
  // memcpy because out + i need not be aligned to 16 bytes. A count of 10 takes two stores of four
  // here and two single pixels in the loop below.
  for (; i + 4 <= count; i += 4) std::memcpy(out + i, &four, sizeof four);
  for (; i < count; ++i) out[i] = rgb;
}

// Combines a run of count pixels at out with one colour.
template <Raster R>
void combineRun(std::uint32_t* out, std::int64_t count, std::uint32_t rgb) {
  for (std::int64_t i = 0; i < count; ++i) out[i] = combine(out[i], rgb, R);
}

// Chooses the operation once per run, so the loops above work with a raster fixed at compile time
// instead of choosing for each pixel.
void combineRun(std::uint32_t* out, std::int64_t count, std::uint32_t rgb, Raster raster) {
  switch (raster) {
    case Raster::Copy: fillPixels(out, count, rgb); break;
    case Raster::And: combineRun<Raster::And>(out, count, rgb); break;
    case Raster::Or: combineRun<Raster::Or>(out, count, rgb); break;
    case Raster::Xor: combineRun<Raster::Xor>(out, count, rgb); break;
    case Raster::Invert: combineRun<Raster::Invert>(out, count, rgb); break;
  }
}

// Pixels x0..x1 of row y in one colour, on the screen and the graphics layer;
// clipped to the screen.
void drawSpan(MainWindow& w, std::int64_t x0, std::int64_t x1, std::int64_t y, std::uint32_t rgb, Raster raster) {
  if (y < 0 || y >= kScreenHeight) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, kScreenWidth - 1);
  // Tested after clipping, so it also catches a span wholly off one side: -9..-3 becomes 0..-3 and
  // draws nothing.
  if (x0 > x1) return;
  std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x0);
  combineRun(w.screenPixels.data() + at, x1 - x0 + 1, rgb, raster);
  combineRun(w.graphicsLayer.data() + at, x1 - x0 + 1, rgb, raster);
  w.dirty = true;
}

// A rectangle x0..x1 by y0..y1 in one colour, row by row; clipped.
void drawBlock(MainWindow& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t rgb,
               Raster raster) {
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, kScreenWidth - 1);
  y0 = std::max<std::int64_t>(y0, 0);
  y1 = std::min<std::int64_t>(y1, kScreenHeight - 1);
  // An empty interior ends here too: a filled box with sides at 10 and 11 asks for columns 11..10.
  if (x0 > x1 || y0 > y1) return;
  std::int64_t count = x1 - x0 + 1;
  // The start addresses are formed from clipped corners, so they lie inside the buffers.
  std::uint32_t* screen = w.screenPixels.data() + y0 * kScreenWidth + x0;
  std::uint32_t* layer = w.graphicsLayer.data() + y0 * kScreenWidth + x0;
  for (std::int64_t y = y0; y <= y1; ++y) {
    combineRun(screen + (y - y0) * kScreenWidth, count, rgb, raster);
    combineRun(layer + (y - y0) * kScreenWidth, count, rgb, raster);
  }
  w.dirty = true;
}

// Whether a pen style draws every pixel (the platform's default for unknown styles).
bool isSolid(int style) { return style <= 0 || style > 5; }

// The on/off runs of the pen styles, in pixels; solid has none.
bool penOn(int style, std::int64_t index) {
  // Lengths alternate on and off, starting with on, so an even position in the table means drawn.
  static constexpr int kDashed[] = {6, 2};
  static constexpr int kDotted[] = {1, 1};
  static constexpr int kDashDot[] = {6, 2, 1, 2};
  static constexpr int kDashDotDot[] = {6, 2, 1, 2, 1, 2};
  std::span<const int> runs;
  switch (style) {
    case 1: runs = kDashed; break;
    case 2: runs = kDotted; break;
    case 3: runs = kDashDot; break;
    case 4: runs = kDashDotDot; break;
    case 5: return false;
    default: return true;
  }
  int period = 0;
  for (int n : runs) period += n;
  // Index 15 of the dashed style, whose period is 8, falls at 7: past the 6 drawn pixels and
  // within the 2 skipped ones, so it is off.
  auto at = static_cast<int>(index % period);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (at < runs[k]) return k % 2 == 0;
    at -= runs[k];
  }
  return true;
}

// index is the position along the whole figure, counted through skipped and off-screen pixels as
// well, so clipping does not shift the pattern.
void penPixel(MainWindow& w, std::int64_t x, std::int64_t y, std::int64_t index, const Pen& pen) {
  if (penOn(pen.style, index)) setPixel(w, x, y, pen.rgb, pen.raster);
}

// A line with both end pixels, the pen pattern running from (x1, y1).
void drawLinePixels(MainWindow& w, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const Pen& pen) {
  // Up to this distance a walk takes at most 131073 pixels and setPixel drops the ones outside.
  // Beyond it, 32-bit coordinates could mean billions of steps.
  constexpr std::int64_t kFar = 1 << 16;
  std::int64_t skip = 0;
  if (std::max({std::llabs(x1), std::llabs(y1), std::llabs(x2), std::llabs(y2)}) > kFar) {
    // Far outside the screen: clip the segment first so the walk stays short.
    double t0 = 0, t1 = 1;
    double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
    // Narrows t0..t1, the part of the segment still inside, by one edge. p is the movement towards
    // that edge over the whole segment and q the distance to it from the start. A negative p means
    // the line enters there and raises t0, a positive p means it leaves and lowers t1; p = 0 runs
    // parallel and is inside only when q is not negative. False means nothing is left to draw.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double t = q / p;
      if (p < 0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
      return true;
    };
    // The clip area is one pixel wider than the screen on each side, so the cut ends lie just
    // outside it. A horizontal line from x = -100000 to 100000 gets t0 = 99999 / 200000 and starts
    // at x = -1.
    if (!clip(-dx, static_cast<double>(x1) + 1) || !clip(dx, kScreenWidth - static_cast<double>(x1)) ||
        !clip(-dy, static_cast<double>(y1) + 1) || !clip(dy, kScreenHeight - static_cast<double>(y1))) {
      return;
    }
    auto nx1 = static_cast<std::int64_t>(std::llround(static_cast<double>(x1) + t0 * dx));
    auto ny1 = static_cast<std::int64_t>(std::llround(static_cast<double>(y1) + t0 * dy));
    auto nx2 = static_cast<std::int64_t>(std::llround(static_cast<double>(x1) + t1 * dx));
    auto ny2 = static_cast<std::int64_t>(std::llround(static_cast<double>(y1) + t1 * dy));
    // The walk makes one step per pixel of the longer axis, so the larger distance is the number
    // of pattern positions cut off. In the example above it is 99999, and the pixel at x = 0 keeps
    // index 100000.
    skip = std::max(std::llabs(nx1 - x1), std::llabs(ny1 - y1));
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
  }
  // dy is kept negative, so that one error term serves both axes and all directions. From (0,0) to
  // (3,1) the error starts at 3 - 1 = 2 and the walk visits (0,0), (1,0), (2,1), (3,1).
  std::int64_t dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
  std::int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  std::int64_t error = dx + dy;
  std::int64_t index = skip;
  for (;;) {
    // Drawn before the end test, so a line whose ends coincide still gives one pixel.
    penPixel(w, x1, y1, index++, pen);
    if (x1 == x2 && y1 == y2) break;
    // Taken once before either step: both tests must see the same error, or diagonal steps would
    // go wrong.
    std::int64_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// The outline of an inclusive rectangle, walked clockwise from the top-left
// corner so that a pen pattern runs round it and no pixel is drawn twice.
void drawOutline(MainWindow& w, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, const Pen& pen) {
  // Distances between the sides, one less than the pixel counts: l = 10 and r = 13 give 3 for four
  // columns.
  std::int64_t width = r - l, height = b - t;
  if (isSolid(pen.style)) {
    // Solid: each outline pixel once, the rows as runs.
    drawSpan(w, l, r, t, pen.rgb, pen.raster);
    // A box one row high has the same top and bottom; drawing both would cancel out under Xor or
    // Invert. The width test for the left side below has the same reason.
    if (height > 0) drawSpan(w, l, r, b, pen.rgb, pen.raster);
    if (height > 1) {
      // Leaves out the two rows already drawn, and limits the loop to the screen however tall the
      // box is.
      std::int64_t y0 = std::max<std::int64_t>(t + 1, 0), y1 = std::min<std::int64_t>(b - 1, kScreenHeight - 1);
      for (std::int64_t y = y0; y <= y1; ++y) {
        setPixel(w, r, y, pen.rgb, pen.raster);
        if (width > 0) setPixel(w, l, y, pen.rgb, pen.raster);
      }
    }
    return;
  }
  // Stops one pixel outside the screen, which keeps the four loops short. The pattern index is
  // still computed from the unclamped corner: with l = -100 the top row starts at x = -1 with
  // index 99.
  auto clampX = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, kScreenWidth); };
  auto clampY = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, kScreenHeight); };
  if (t >= -1 && t <= kScreenHeight) {
    for (std::int64_t x = clampX(l); x <= clampX(r); ++x) penPixel(w, x, t, x - l, pen);
  }
  if (r >= -1 && r <= kScreenWidth) {
    // Starts below the top right corner, which the top row has drawn. For corners (0,0) and (3,2)
    // the top takes indexes 0 to 3, this side 4 and 5, the bottom 6 to 8 and the left side 9: ten
    // pixels, each once.
    for (std::int64_t y = clampY(t + 1); y <= clampY(b); ++y) penPixel(w, r, y, width + y - t, pen);
  }
  if (height > 0 && b >= -1 && b <= kScreenHeight) {
    for (std::int64_t x = clampX(r - 1); x >= clampX(l); --x) {
      penPixel(w, x, b, width + height + (r - x), pen);
    }
  }
  if (width > 0 && l >= -1 && l <= kScreenWidth) {
    // Both corners of this side are drawn already, so it runs from b - 1 up to t + 1.
    for (std::int64_t y = clampY(b - 1); y >= clampY(t + 1); --y) {
      penPixel(w, l, y, 2 * width + height + (b - y), pen);
    }
  }
}

// Whether a line or an outline within this bounding box draws a pixel on the
// screen, when that is known without drawing it: inside the screen, every
// visible style starts with a pixel drawn; partly outside, it is not known.
std::optional<bool> touchesInside(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, const Pen& pen) {
  if (l < 0 || t < 0 || r >= kScreenWidth || b >= kScreenHeight) return std::nullopt;
  return penOn(pen.style, 0);
}

// Whether an outline draws a pixel on the screen. Solid, it does when one of
// its sides crosses the screen: when the rectangle meets the screen and does
// not hold all of it inside its sides.
std::optional<bool> touchesOutline(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, const Pen& pen) {
  if (!isSolid(pen.style)) return touchesInside(l, t, r, b, pen);
  const bool meets = l <= kScreenWidth - 1 && r >= 0 && t <= kScreenHeight - 1 && b >= 0;
  return meets && (t >= 0 || b <= kScreenHeight - 1 || l >= 0 || r <= kScreenWidth - 1);
}

// Whether a block draws a pixel: some of it is on the screen.
bool touchesBlock(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return std::max<std::int64_t>(x0, 0) <= std::min<std::int64_t>(x1, kScreenWidth - 1) &&
         std::max<std::int64_t>(y0, 0) <= std::min<std::int64_t>(y1, kScreenHeight - 1);
}

// Converts a coordinate to a pixel: nearest, ties to even; error 6 outside 32 bits.
std::int64_t toPixel(double v, int operation, int check) {
  // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  double rounded = std::nearbyint(v);
  // Written as a negated range test so that a NaN, for which every comparison is false, raises the
  // error too. It must come before the cast, which is undefined for values out of range.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    raiseError(6, location(operation, check));
  }
  return static_cast<std::int64_t>(rounded);
}

void checkColor(std::optional<int> color, int operation, int check) {
  // An absent colour passes, as the callers then use the window's graphics colour or, for the
  // paint, the outline's colour.
  if (color && (*color < 0 || *color > 15)) raiseError(5, location(operation, check));
}

// Function 1 shares Copy with the default; what sets it apart is the colour chosen by penColor.
Raster rasterOf(int function) {
  switch (function) {
    case 2: return Raster::And;
    case 3: return Raster::Or;
    case 4: return Raster::Xor;
    case 5: return Raster::Invert;
    default: return Raster::Copy;
  }
}

std::uint32_t penColor(const MainWindow& w, int function, int color) {
  return function == 1 ? graphicsColor(w.backColorNumber) : graphicsColor(color);
}

// ---- images -----------------------------------------------------------------

constexpr int kHeaderSize = 40;
// Three 32-bit colour masks follow the header, so the pixels start at byte 52.
constexpr int kMaskBytes = 12;

// Copies the bytes because the image is an array of 16-bit integers, not aligned for a 32-bit
// read. The caller must have checked that at + 4 bytes are there.
std::int32_t readInt32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
void writeInt32(std::span<std::uint8_t> bytes, std::size_t at, std::int32_t v) {
  std::memcpy(bytes.data() + at, &v, 4);
}
void writeInt16(std::span<std::uint8_t> bytes, std::size_t at, std::int16_t v) {
  std::memcpy(bytes.data() + at, &v, 2);
}

// Inclusive corners; imageCorners orders them so that x1 <= x2 and y1 <= y2.
struct Corners {
  std::int64_t x1, y1, x2, y2;
};

Corners imageCorners(int x1, int y1, bool step, int x2, int y2, int operation) {
  // Added in 64 bits, so the sum cannot overflow before the range test. From (10,10) a step of
  // (5,-3) ends at (15,7), giving the corners (10,7) and (15,10).
  std::int64_t ex = step ? std::int64_t{x1} + x2 : x2;
  std::int64_t ey = step ? std::int64_t{y1} + y2 : y2;
  if (ex < -32768 || ex > 32767 || ey < -32768 || ey > 32767) {
    raiseError(6, location(operation, 2));
  }
  Corners c{std::min<std::int64_t>(x1, ex), std::min<std::int64_t>(y1, ey), std::max<std::int64_t>(x1, ex),
            std::max<std::int64_t>(y1, ey)};
  // Tested on the ordered corner, so a negative coordinate in either point is refused. Corners
  // past the right or bottom edge are allowed, and the callers handle them.
  if (c.x1 < 0 || c.y1 < 0) raiseError(5, location(operation, 3));
  return c;
}

// The common forms: both points given and absolute, the default function.
Shape commonShape(Shape::Kind kind, double x1, double y1, double x2, double y2, int color, int style) {
  Shape s;
  s.x1 = x1;
  s.y1 = y1;
  s.x2 = x2;
  s.y2 = y2;
  s.color = color;
  s.kind = kind;
  s.style = style;
  return s;
}

}  // namespace

// ---- the graphics' drawing steps ---------------------------------------------

void draw(MainWindow& w, const PointStep& step) { setPixel(w, step.x, step.y, step.rgb, step.raster); }

void draw(MainWindow& w, const LineStep& step) { drawLinePixels(w, step.x1, step.y1, step.x2, step.y2, step.pen); }

void draw(MainWindow& w, const OutlineStep& step) { drawOutline(w, step.l, step.t, step.r, step.b, step.pen); }

void draw(MainWindow& w, const BlockStep& step) {
  drawBlock(w, step.x0, step.y0, step.x1, step.y1, step.rgb, step.raster);
}

void drawShape(int window, const Shape& s, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::LineAndBox);
  checkColor(s.color, op::LineAndBox, 2);
  if (s.kind == Shape::FilledBox) checkColor(s.paint, op::LineAndBox, 3);
  double ax = s.firstPointGiven ? s.x1 : w.lastPointX;
  double ay = s.firstPointGiven ? s.y1 : w.lastPointY;
  if (s.firstPointGiven && s.step1) {
    ax += w.lastPointX;
    ay += w.lastPointY;
  }
  double bx = s.step2 ? ax + s.x2 : s.x2;
  double by = s.step2 ? ay + s.y2 : s.y2;
  std::int64_t px1 = toPixel(ax, op::LineAndBox, 4), py1 = toPixel(ay, op::LineAndBox, 4);
  std::int64_t px2 = toPixel(bx, op::LineAndBox, 4), py2 = toPixel(by, op::LineAndBox, 4);

  int function = s.function == -1 ? 0 : s.function;
  int color = s.color.value_or(w.graphicsColorNumber);
  Pen pen{penColor(w, function, color), rasterOf(function), s.style == -1 ? 0 : s.style};

  // What is drawn covers the text printed there before. A filled box in copy
  // mode with a solid outline replaces every pixel of its rectangle.
  bool overwrites = s.kind == Shape::FilledBox && pen.raster == Raster::Copy && isSolid(pen.style);
  bringCellsUpToDate(w, std::min(px1, px2), std::min(py1, py2), std::max(px1, px2), std::max(py1, py2), overwrites);
  std::int64_t l = std::min(px1, px2), t = std::min(py1, py2);
  std::int64_t r = std::max(px1, px2), b = std::max(py1, py2);
  if (s.kind == Shape::Line) {
    drawOrHold(w, LineStep{px1, py1, px2, py2, pen}, touchesInside(l, t, r, b, pen));
  } else {
    if (s.kind == Shape::FilledBox) {
      int paint = s.paint.value_or(color);
      std::uint32_t rgb = penColor(w, function, paint);
      Raster raster = rasterOf(function);
      drawOrHold(w, BlockStep{l + 1, t + 1, r - 1, b - 1, rgb, raster}, touchesBlock(l + 1, t + 1, r - 1, b - 1));
    }
    drawOrHold(w, OutlineStep{l, t, r, b, pen}, touchesOutline(l, t, r, b, pen));
  }
  w.lastPointX = bx;
  w.lastPointY = by;
}

void drawLine(int window, double x1, double y1, double x2, double y2, int color, int style, Where where) {
  drawShape(window, commonShape(Shape::Line, x1, y1, x2, y2, color, style), where);
}

void drawBox(int window, double x1, double y1, double x2, double y2, int color, int style, Where where) {
  drawShape(window, commonShape(Shape::Box, x1, y1, x2, y2, color, style), where);
}

void fillBox(int window, double x1, double y1, double x2, double y2, int color, int style, Where where) {
  drawShape(window, commonShape(Shape::FilledBox, x1, y1, x2, y2, color, style), where);
}

void plotPoint(int window, bool step, double x, double y, std::optional<int> color, int function, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::PlotPoint);
  checkColor(color, op::PlotPoint, 2);
  if (step) {
    x += w.lastPointX;
    y += w.lastPointY;
  }
  std::int64_t px = toPixel(x, op::PlotPoint, 3), py = toPixel(y, op::PlotPoint, 3);
  int f = function == -1 ? 0 : function;
  bringCellsUpToDate(w, px, py, px, py);
  drawOrHold(w, PointStep{px, py, penColor(w, f, color.value_or(w.graphicsColorNumber)), rasterOf(f)},
             touchesBlock(px, py, px, py));
  w.lastPointX = x;
  w.lastPointY = y;
}

void plotPoint(int window, double x, double y, int color, Where where) {
  plotPoint(window, false, x, y, color, -1, where);
}

void captureImage(int window, int x1, int y1, bool step, int x2, int y2, std::span<std::int16_t> image, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::CaptureImage);
  Corners c = imageCorners(x1, y1, step, x2, y2, op::CaptureImage);
  std::int64_t width = c.x2 - c.x1 + 1, height = c.y2 - c.y1 + 1;
  std::int64_t needed = kHeaderSize + kMaskBytes + width * 4 * height;
  auto bytes = std::as_writable_bytes(image);
  if (static_cast<std::int64_t>(bytes.size()) < needed) raiseError(5, location(op::CaptureImage, 4));
  std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  std::fill(out.begin(), out.begin() + kHeaderSize + kMaskBytes, 0);
  writeInt32(out, 0, kHeaderSize);
  writeInt32(out, 4, static_cast<std::int32_t>(width));
  writeInt32(out, 8, static_cast<std::int32_t>(height));
  writeInt16(out, 12, 1);
  writeInt16(out, 14, 32);
  writeInt32(out, 16, 3);  // bit-field masks
  writeInt32(out, 20, static_cast<std::int32_t>(width * 4 * height));
  writeInt32(out, 24, 3780);  // 96 dots per inch, in dots per metre
  writeInt32(out, 28, 3780);
  writeInt32(out, 40, 0x00FF0000);
  writeInt32(out, 44, 0x0000FF00);
  writeInt32(out, 48, 0x000000FF);
  std::size_t at = kHeaderSize + kMaskBytes;
  // Rows bottom first, from the graphics layer: text is never captured.
  const Plane& layer = graphicsPixels(w);
  for (std::int64_t row = height - 1; row >= 0; --row) {
    std::int64_t y = c.y1 + row;
    for (std::int64_t col = 0; col < width; ++col) {
      std::int64_t x = c.x1 + col;
      std::uint32_t rgb =
          (x < kScreenWidth && y < kScreenHeight) ? layer[static_cast<std::size_t>(y * kScreenWidth + x)] : 0;
      std::memcpy(out.data() + at, &rgb, 4);
      at += 4;
    }
  }
}

void putImage(int window, int x1, int y1, bool step, int x2, int y2, std::span<const std::int16_t> image, int mode,
              Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::PutImage);
  Corners c = imageCorners(x1, y1, step, x2, y2, op::PutImage);
  auto raw = std::as_bytes(image);
  std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  if (in.size() < kHeaderSize + kMaskBytes) return;
  std::int32_t headerSize = readInt32(in, 0), width = readInt32(in, 4), height = readInt32(in, 8);
  std::int16_t bits;
  std::memcpy(&bits, in.data() + 14, 2);
  bool topDown = height < 0;
  std::int64_t rows = topDown ? -std::int64_t{height} : height;
  // An array that holds no image of ours draws nothing, as a bitmap call
  // refuses a header it cannot read.
  if (headerSize != kHeaderSize || bits != 32 || width <= 0 || rows <= 0 ||
      static_cast<std::int64_t>(in.size()) < kHeaderSize + kMaskBytes + std::int64_t{width} * 4 * rows) {
    return;
  }
  Raster raster = Raster::Copy;
  bool inverted = false;
  switch (mode) {
    case 2: raster = Raster::And; break;
    case 3: raster = Raster::Or; break;
    case 4: raster = Raster::Xor; break;
    case 5: inverted = true; break;
    default: break;
  }
  std::int64_t targetW = c.x2 - c.x1 + 1, targetH = c.y2 - c.y1 + 1;
  std::int64_t yEnd = std::min<std::int64_t>(c.y2, kScreenHeight - 1);
  std::int64_t xEnd = std::min<std::int64_t>(c.x2, kScreenWidth - 1);
  if (c.x1 > xEnd || c.y1 > yEnd) return;
  bringCellsUpToDate(w, c.x1, c.y1, xEnd, yEnd, raster == Raster::Copy);
  const std::uint8_t* pixels = in.data() + kHeaderSize + kMaskBytes;
  // Within 32 bits: the corners were checked, and the image's rows fit its array.
  auto narrow = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  drawOrHold(w,
             ImageStep{pixels, width, narrow(rows), narrow(c.x1), narrow(c.y1), narrow(xEnd), narrow(yEnd),
                       narrow(targetW), narrow(targetH), topDown, raster, inverted ? 0xFFFFFFu : 0},
             true);
}

void draw(MainWindow& w, const ImageStep& step) {
  const std::int64_t width = step.width, rows = step.rows, targetW = step.targetWidth, targetH = step.targetHeight;
  const Raster raster = step.raster;
  // Nearest pixel: the source pixel under the centre of the target pixel,
  // column (2k + 1) * width / (2 * targetW) for target column k. The columns
  // of the visible part, once for all rows.
  std::int64_t visible = step.xEnd - step.x1 + 1;
  std::array<std::int32_t, kScreenWidth> columns;
  {
    std::int64_t d = targetW * 2;
    std::int64_t stride = width * 2;
    std::int64_t q = width / d, rest = width % d;
    std::int64_t stepQ = stride / d, stepRest = stride % d;
    for (std::int64_t k = 0; k < visible; ++k) {
      columns[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(q);
      q += stepQ;
      rest += stepRest;
      if (rest >= d) {
        rest -= d;
        ++q;
      }
    }
  }
  const std::uint8_t* pixels = step.pixels;
  const std::uint32_t flip = step.flip;
  // The source row of target row k, (2k + 1) * rows / (2 * targetH), the
  // same way: its quotient and remainder stepped from row to row.
  const std::int64_t rowD = targetH * 2;
  const std::int64_t rowStepQ = rows * 2 / rowD, rowStepRest = rows * 2 % rowD;
  std::int64_t sy = rows / rowD, syRest = rows % rowD;
  for (std::int64_t y = step.y1; y <= step.yEnd; ++y) {
    if (y > step.y1) {
      sy += rowStepQ;
      syRest += rowStepRest;
      if (syRest >= rowD) {
        syRest -= rowD;
        ++sy;
      }
    }
    std::int64_t storedRow = step.topDown ? sy : rows - 1 - sy;
    const std::uint8_t* source = pixels + storedRow * width * 4;
    std::size_t at = static_cast<std::size_t>(y * kScreenWidth + step.x1);
    std::uint32_t* screen = w.screenPixels.data() + at;
    std::uint32_t* layer = w.graphicsLayer.data() + at;
    auto sourcePixel = [&](std::size_t i) {
      std::uint32_t rgb;
      std::memcpy(&rgb, source + std::int64_t{columns[i]} * 4, 4);
      return (rgb & 0xFFFFFFu) ^ flip;
    };
    auto count = static_cast<std::size_t>(visible);
    if (raster == Raster::Copy) {
      for (std::size_t i = 0; i < count; ++i) screen[i] = layer[i] = sourcePixel(i);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t rgb = sourcePixel(i);
        screen[i] = combine(screen[i], rgb, raster);
        layer[i] = combine(layer[i], rgb, raster);
      }
    }
  }
  w.dirty = true;
}

}  // namespace console
