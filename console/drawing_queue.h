// Drawing held back: while nothing looks at the window's pixels (a headless
// run, which shows no picture), the steps that draw on the screen and on the
// graphics layer are kept in order, each with everything it needs, and are
// carried out only when something reads the pixels (a picture, a capture, a
// screenshot, a digest). The reader gets exactly the pixels that drawing at
// once makes: the same routines run in the same order on the same planes.
// Internal to console/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace console {

struct MainWindow;

// How a drawn pixel combines with the one under it.
enum class Raster : std::uint8_t { Copy, And, Or, Xor, Invert };

struct Pen {
  std::uint32_t rgb = 0;
  Raster raster = Raster::Copy;
  int style = 0;
};

// ---- steps of the character screen (screen.cpp) ----

// The whole graphics layer in one colour.
struct FillLayerStep {
  std::uint32_t rgb;
};
// count cells of a row on the screen restored from the graphics layer.
struct RestoreCellsStep {
  int column, row, count;
};
// A glyph over its cells (width 1 or 2): opaque in ink on paper (reverse),
// or ink over the graphics layer's pixels.
struct GlyphStep {
  const std::uint8_t* glyph;  // 16 rows of width bytes (static font data)
  std::uint32_t ink, paper;
  int column, row, width;
  bool reverse;
};
// The screen's pixels moved up one text row (the text scrolls the whole screen).
struct ScrollStep {};

// ---- steps of the graphics (graphics.cpp) ----

struct PointStep {
  std::int64_t x, y;
  std::uint32_t rgb;
  Raster raster;
};
// A line with both end pixels, the pen pattern running from (x1, y1).
struct LineStep {
  std::int64_t x1, y1, x2, y2;
  Pen pen;
};
// The outline of the inclusive rectangle l..r by t..b.
struct OutlineStep {
  std::int64_t l, t, r, b;
  Pen pen;
};
// The inclusive rectangle x0..x1 by y0..y1 in one colour.
struct BlockStep {
  std::int64_t x0, y0, x1, y1;
  std::uint32_t rgb;
  Raster raster;
};
// An image's pixels (width x rows at 32 bits, bottom row first unless
// topDown) scaled into targetWidth x targetHeight at (x1, y1), drawn up to
// (xEnd, yEnd), each pixel XOR flip.
// The numbers fit 32 bits (an image's corners lie within 16 bits of the
// origin), which keeps every held step small.
struct ImageStep {
  const std::uint8_t* pixels;
  std::int32_t width, rows;
  std::int32_t x1, y1, xEnd, yEnd, targetWidth, targetHeight;
  bool topDown;
  Raster raster;
  std::uint32_t flip;
};

using DrawingStep = std::variant<FillLayerStep, RestoreCellsStep, GlyphStep, ScrollStep, PointStep, LineStep,
                                 OutlineStep, BlockStep, ImageStep>;

// Each step drawn on the window's planes (defined beside its operations).
void draw(MainWindow& w, const FillLayerStep& step);
void draw(MainWindow& w, const RestoreCellsStep& step);
void draw(MainWindow& w, const GlyphStep& step);
void draw(MainWindow& w, const ScrollStep& step);
void draw(MainWindow& w, const PointStep& step);
void draw(MainWindow& w, const LineStep& step);
void draw(MainWindow& w, const OutlineStep& step);
void draw(MainWindow& w, const BlockStep& step);
void draw(MainWindow& w, const ImageStep& step);

// The steps a window holds back, and copies of the images they draw.
struct HeldDrawing {
  bool holding = false;  // steps are held rather than drawn
  std::vector<DrawingStep> steps;
  // Copies of the pixels the held image steps draw, each kept once.
  struct Image {
    std::uint64_t digest;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Image> images;
  // The last copy made of the pixels found at an address: a sprite put again
  // and again is copied once.
  struct ImageSource {
    const std::uint8_t* at;
    std::size_t copy;
  };
  std::vector<ImageSource> sources;
};

// The most steps held at once; then they are drawn, so that a run which never
// clears its screen holds a bounded amount. Room for them all is reserved at
// start-up: the memory is touched only as far as steps are held, and the
// steps are never moved.
inline constexpr std::size_t kMostHeldSteps = std::size_t{1} << 15;

// Draws the step at once, or holds it back while the window holds its
// drawing. touches: whether the step draws a pixel on the screen (which
// marks the window changed), where that is known without drawing it; a step
// for which it is not known is drawn at once, after the ones held.
template <class Step>
void drawOrHold(MainWindow& w, const Step& step, std::optional<bool> touches);
// Draws every held step, in order. The window's changed mark stays as it is:
// the steps marked it when they were taken.
void drawHeldSteps(MainWindow& w);
// Forgets the held steps: only when what they would draw is overwritten on
// both planes before anything can read it (a clear of the whole layer, with
// every cell of the screen to be drawn again from it).
void dropHeldSteps(MainWindow& w);

}  // namespace console
