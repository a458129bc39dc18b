// The picture against a plain reference: graphics drawn pixel by pixel with
// per-pixel arithmetic, text drawn bit by bit from the font; and the text
// drawn late (only when a picture is needed) against the same operations
// with the picture brought up to date after every one of them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/font.h"
#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

namespace {

constexpr std::uint32_t kTextColors[16] = {0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080,
                                           0x808000, 0xC0C0C0, 0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                           0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};

enum class Op { Copy, And, Or, Xor, Invert };

std::uint32_t combine(std::uint32_t under, std::uint32_t rgb, Op op) {
  switch (op) {
    case Op::Copy: return rgb;
    case Op::And: return under & rgb;
    case Op::Or: return under | rgb;
    case Op::Xor: return (under ^ rgb) & 0xFFFFFF;
    case Op::Invert: return ~under & 0xFFFFFF;
  }
  return rgb;
}

Op opOf(int function) {
  switch (function) {
    case 2: return Op::And;
    case 3: return Op::Or;
    case 4: return Op::Xor;
    case 5: return Op::Invert;
    default: return Op::Copy;
  }
}

// The screen and the graphics layer as the plain reference draws them.
struct Reference {
  std::vector<std::uint32_t> screen = std::vector<std::uint32_t>(640 * 384, 0);
  std::vector<std::uint32_t> layer = std::vector<std::uint32_t>(640 * 384, 0);

  void pixel(int x, int y, std::uint32_t rgb, Op op) {
    if (x < 0 || y < 0 || x >= 640 || y >= 384) return;
    screen[y * 640 + x] = combine(screen[y * 640 + x], rgb, op);
    layer[y * 640 + x] = combine(layer[y * 640 + x], rgb, op);
  }
  void fill(int l, int t, int r, int b, std::uint32_t rgb, Op op) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) pixel(x, y, rgb, op);
  }
  // Each outline pixel once.
  void outline(int l, int t, int r, int b, std::uint32_t rgb, Op op) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x)
        if (y == t || y == b || x == l || x == r) pixel(x, y, rgb, op);
  }
  // Nearest pixel, one division per pixel.
  void image(int x1, int y1, int x2, int y2, const std::vector<std::uint32_t>& rows, int w, int h, int mode) {
    int tw = x2 - x1 + 1, th = y2 - y1 + 1;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        int sx = ((x - x1) * 2 + 1) * w / (tw * 2);
        int sy = ((y - y1) * 2 + 1) * h / (th * 2);
        std::uint32_t rgb = rows[sy * w + sx];
        if (mode == 5) rgb = ~rgb & 0xFFFFFF;
        pixel(x, y, rgb, mode == 2 ? Op::And : mode == 3 ? Op::Or : mode == 4 ? Op::Xor : Op::Copy);
      }
    }
  }
};

// The screen as a repaint shows it: the reference's graphics layer, then
// every cell's glyph tested bit by bit.
std::vector<std::uint32_t> repainted(const std::vector<std::uint32_t>& layer, const MainWindow& w) {
  std::vector<std::uint32_t> out = layer;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = w.textLayer[row][column];
      if (cell.byteKind == ByteKind::Trail) continue;
      int width = 1;
      const std::uint8_t* glyph;
      if (cell.byteKind == ByteKind::Lead && column + 1 < kColumns) {
        width = 2;
        glyph = font::fullWidthGlyph(cell.character, w.textLayer[row][column + 1].character);
      } else {
        glyph = font::halfWidthGlyph(cell.character);
      }
      bool reverse = cell.color >= 8 || cell.mode == TextMode::ReverseDark || cell.mode == TextMode::ReverseBright;
      bool bright = cell.mode == TextMode::NormalBright || cell.mode == TextMode::ReverseBright;
      std::uint32_t ink = kTextColors[cell.color % 8 + (bright ? 8 : 0)];
      std::uint32_t paper = graphicsColor(w.backColorNumber);
      if (reverse) std::swap(ink, paper);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8 * width; ++x) {
          bool on = glyph && (glyph[y * width + x / 8] >> (7 - x % 8) & 1);
          std::uint32_t& p = out[(row * 16 + y) * 640 + column * 8 + x];
          if (on)
            p = ink;
          else if (reverse)
            p = paper;
        }
      }
    }
  }
  return out;
}

// Where two pictures first differ, for the failure message.
std::string firstDifference(const std::vector<std::uint32_t>& expected, const std::vector<std::uint32_t>& actual) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu): expected %06X, got %06X", i % 640, i / 640, expected[i],
                    actual[i]);
      return text;
    }
  }
  return "";
}

// A 20 x 20 image of distinct colours, captured from the screen's corner.
std::vector<std::uint32_t> makeImage(ImageArray& image, std::mt19937& rng) {
  std::vector<std::uint32_t> rows(20 * 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      int n = static_cast<int>(rng() % 16);
      plotPoint(0, x, y, n);
      rows[y * 20 + x] = graphicsColor(n);
    }
  }
  captureImage(0, 0, 0, false, 19, 19, image);
  return rows;
}

// Texts for the awkward cases: double-byte characters that reach the last
// column, half-width katakana, a lone lead byte, tabs and line breaks.
const char* const kTexts[] = {
    "\x90\xed\x8d\xcd",  // two double-byte characters
    "A\x90\xed",         // a single byte, then a double-byte character
    "\xb1\xb2\xb3 xyz",  // half-width katakana
    "\x90",              // a lone lead byte, completed or dropped later
    "\xed\x81\x40!",     // the trail of a held lead byte, a full-width space
    "   ",               // spaces over text show the graphics again
    "\tab\r\n#",         // tab, CR and LF
    "0123456789abcdef",
};

}  // namespace

using PictureTest = ConsoleTest;

TEST_F(PictureTest, GraphicsMatchThePlainReferenceInEveryMode) {
  std::mt19937 rng(7);
  Reference ref;
  ImageArray image{};
  std::vector<std::uint32_t> imageRows = makeImage(image, rng);
  ref.image(0, 0, 19, 19, imageRows, 20, 20, 0);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 600; ++step) {
    int x1 = pick(700) - 30, y1 = pick(440) - 28, x2 = x1 + pick(90) - 20, y2 = y1 + pick(70) - 15;
    int color = pick(16), function = pick(7) - 1;
    Op op = opOf(function);
    std::uint32_t rgb = graphicsColor(function == 1 ? 0 : color);
    std::string what = "step " + std::to_string(step);
    // The shape from (x1, y1) to (ex, ey), drawn in colour with function.
    auto draw = [&](Shape::Kind kind, int ex, int ey) {
      Shape s;
      s.x1 = x1;
      s.y1 = y1;
      s.x2 = ex;
      s.y2 = ey;
      s.kind = kind;
      s.color = color;
      s.function = function;
      drawShape(0, s);
    };
    switch (pick(5)) {
      case 0:
        draw(Shape::FilledBox, x2, y2);
        ref.fill(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), rgb, op);
        what += " fillBox";
        break;
      case 1:
        draw(Shape::Box, x2, y2);
        ref.outline(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), rgb, op);
        what += " drawBox";
        break;
      case 2: {
        // Horizontal and vertical lines: both end pixels, nothing else.
        const int ex = pick(2) ? x2 : x1;
        const int ey = ex == x1 ? y2 : y1;
        draw(Shape::Line, ex, ey);
        ref.outline(std::min(x1, ex), std::min(y1, ey), std::max(x1, ex), std::max(y1, ey), rgb, op);
        what += " drawLine";
        break;
      }
      case 3:
        plotPoint(0, false, x1, y1, color, function);
        ref.pixel(x1, y1, rgb, op);
        what += " plotPoint";
        break;
      case 4: {
        int px = std::abs(x1), py = std::abs(y1);
        int mode = std::array{0, 0, 2, 3, 4, 5}[pick(6)];
        int w = pick(3) == 0 ? 20 : 1 + pick(60), h = pick(3) == 0 ? 20 : 1 + pick(50);
        putImage(0, px, py, true, w, h, image, mode);
        ref.image(px, py, px + w, py + h, imageRows, 20, 20, mode);
        what += " putImage mode " + std::to_string(mode);
        break;
      }
    }
    ASSERT_EQ(graphicsPixels(window()), ref.layer)
        << what << ": " << firstDifference(ref.layer, graphicsPixels(window()));
    ASSERT_EQ(picture(window()), ref.screen) << what << ": " << firstDifference(ref.screen, picture(window()));
  }
}

TEST_F(PictureTest, TextOverGraphicsMatchesTheGlyphsBitByBit) {
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Graphics of every colour under the text.
  for (int k = 0; k < 60; ++k) {
    int x = pick(640), y = pick(384);
    fillBox(0, x, y, x + pick(120), y + pick(60), pick(16));
  }
  std::vector<std::uint32_t> layer = graphicsPixels(window());
  setColor(0, std::nullopt, 3, std::nullopt, std::nullopt);  // reverse text on blue
  for (int step = 0; step < 400; ++step) {
    int mode = std::array{0, 1, 4, 5}[pick(4)];
    setColor(0, pick(16), std::nullopt, std::nullopt, mode);
    // Often at the right edge, where double-byte characters break; above the
    // last rows, so that nothing scrolls.
    locate(0, pick(3) ? 76 + pick(4) : pick(80), pick(22));
    outputBytes(window(), kTexts[pick(std::size(kTexts))]);
    if (pick(10) == 0) {
      ASSERT_EQ(picture(window()), repainted(layer, window()))
          << "step " << step << ": " << firstDifference(repainted(layer, window()), picture(window()));
    }
  }
  ASSERT_EQ(picture(window()), repainted(layer, window()))
      << firstDifference(repainted(layer, window()), picture(window()));
  // A full repaint gives the same picture.
  clearScreen(0, 4);
  ASSERT_EQ(picture(window()), repainted(layer, window()));
}

// The same operations three ways: with everything drawn at once and the
// picture brought up to date after every operation, as if every cell were
// drawn when printed; with the text drawn late, when a picture is asked for
// now and then; and with all drawing held back until then, as headless.
// Graphics drawn later cover the text under them (XOR and AND over glyphs,
// images over half a double-byte character), a repaint shows it again, an
// image array changes under the puts held back (a capture into it), and all
// three must show the same.
TEST_F(PictureTest, TextDrawnLateShowsWhatTextDrawnAtOnceShows) {
  enum Way { AtOnce, TextLate, AllHeld };
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::vector<std::vector<std::uint32_t>> pictures[3];
    for (int way : {AtOnce, TextLate, AllHeld}) {
      start("");
      window().held.holding = way == AllHeld;
      std::mt19937 rng(seed);
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      ImageArray image{};
      makeImage(image, rng);
      ImageArray other = image;
      for (int step = 0; step < 500; ++step) {
        int x = pick(660) - 10, y = pick(400) - 8;
        switch (pick(10)) {
          case 0:
          case 1:
          case 2: {
            int mode = std::array{0, 1, 4, 5}[pick(4)];
            setColor(0, pick(16), pick(4) ? std::optional<int>{} : pick(16), std::nullopt, mode);
            locate(0, pick(2) ? 74 + pick(6) : pick(80), pick(24));
            outputBytes(window(), kTexts[pick(std::size(kTexts))]);
            break;
          }
          case 3: {
            Shape s;
            s.x1 = x;
            s.y1 = y;
            s.x2 = x + pick(40) - 4;
            s.y2 = y + pick(30) - 4;
            s.kind = static_cast<Shape::Kind>(pick(3));
            s.color = pick(16);
            s.function = pick(7) - 1;
            s.style = pick(4) ? 0 : pick(6);
            drawShape(0, s);
            break;
          }
          case 4: {
            // Whole cells and cell edges: 8 x 16 boxes at and off the grid.
            const int cellX = x / 8 * 8, cellY = y / 16 * 16;
            fillBox(0, cellX + pick(2), cellY, cellX + 7 + 8 * pick(3), cellY + 15, pick(16));
            break;
          }
          case 5:
            putImage(0, std::abs(x), std::abs(y), true, 20, 20, pick(2) ? image : other,
                     std::array{0, 0, 2, 3, 4, 5}[pick(6)]);
            break;
          case 6: plotPoint(0, false, x, y, pick(16), pick(7) - 1); break;
          case 7:
            if (pick(8) == 0)
              clearScreen(0, std::array{0, 1, 4, 5}[pick(4)]);
            else if (pick(4) == 0) {
              locate(0, 0, 23);
              outputBytes(window(), "\r\n");  // scrolls the screen up a row
            }
            break;
          case 8:
            if (pick(2)) pictures[way].push_back(picture(window()));
            break;
          case 9:
            if (pick(3) == 0) {
              // The layer read back into the array the puts take.
              captureImage(0, std::abs(x) % 620, std::abs(y) % 364, true, 19, 19, image);
            } else if (pick(2)) {
              // The game's own arrays change under the puts held back: some
              // pixels changed in place, or the other array's pixels.
              auto* bytes = reinterpret_cast<std::uint8_t*>(other.data());
              for (int k = 0; k < 6; ++k) bytes[64 + pick(1500)] ^= 0x5A;
            } else {
              other = image;
            }
            break;
        }
        if (way == AtOnce) bringPictureUpToDate(window());
      }
      pictures[way].push_back(picture(window()));
      pictures[way].push_back(graphicsPixels(window()));
    }
    for (int way : {TextLate, AllHeld}) {
      ASSERT_EQ(pictures[AtOnce].size(), pictures[way].size());
      for (std::size_t k = 0; k < pictures[AtOnce].size(); ++k) {
        ASSERT_EQ(pictures[AtOnce][k], pictures[way][k])
            << "seed " << seed << ", way " << way << ", picture " << k << ": "
            << firstDifference(pictures[AtOnce][k], pictures[way][k]);
      }
    }
  }
}

// A held step marks the window changed exactly when drawing it at once
// does: when it draws a pixel on the screen. Steps partly off the screen are
// drawn at once, in order after the held ones.
TEST_F(PictureTest, HeldDrawingMarksTheWindowChangedAsDrawingAtOnce) {
  struct Case {
    const char* what;
    std::function<void(ImageArray&)> draw;
    bool changes;
  };
  auto shape = [](Shape::Kind kind, double x1, double y1, double x2, double y2, int style) {
    return [=](ImageArray&) {
      Shape s;
      s.kind = kind;
      s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
      s.color = 12;
      s.style = style;
      drawShape(0, s);
    };
  };
  const Case cases[] = {
      {"fillBox inside", shape(Shape::FilledBox, 10, 10, 30, 30, 0), true},
      {"fillBox off the screen", shape(Shape::FilledBox, 700, 10, 720, 30, 0), false},
      {"fillBox across the right edge", shape(Shape::FilledBox, 630, 10, 700, 30, 0), true},
      {"dotted box inside", shape(Shape::Box, 10, 10, 30, 30, 2), true},
      {"invisible box inside", shape(Shape::Box, 10, 10, 30, 30, 5), false},
      {"invisible box across an edge", shape(Shape::Box, -5, 10, 30, 30, 5), false},
      {"box across the bottom edge", shape(Shape::Box, 30, 160, 600, 420, 0), true},
      {"box round the whole screen", shape(Shape::Box, -5, -5, 700, 400, 0), false},
      {"box round the screen but for its bottom side", shape(Shape::Box, -5, -5, 700, 383, 0), true},
      {"box whose left side is the last column", shape(Shape::Box, 639, -10, 700, 400, 0), true},
      {"box off the screen", shape(Shape::Box, 640, 10, 720, 30, 0), false},
      {"dotted box across an edge", shape(Shape::Box, 30, 160, 600, 420, 2), true},
      {"dashed line inside", shape(Shape::Line, 3, 300, 600, 4, 1), true},
      {"line below the screen", shape(Shape::Line, 3, 400, 600, 390, 0), false},
      {"line from far away into the screen", shape(Shape::Line, -90000, -90000, 100, 100, 0), true},
      {"dotted line whose dots fall off the screen", shape(Shape::Line, -1, 5, 0, 5, 2), false},
      {"point inside", [](ImageArray&) { plotPoint(0, 639, 383, 9); }, true},
      {"point outside", [](ImageArray&) { plotPoint(0, 640, 383, 9); }, false},
      {"image inside", [](ImageArray& image) { putImage(0, 600, 350, true, 20, 20, image); }, true},
      {"image off the screen", [](ImageArray& image) { putImage(0, 650, 350, true, 20, 20, image); }, false},
  };
  for (const Case& c : cases) {
    for (bool held : {false, true}) {
      start("");
      window().held.holding = held;
      ImageArray image{};
      fillBox(0, 0, 0, 19, 19, 11);
      captureImage(0, 0, 0, false, 19, 19, image);
      window().dirty = false;
      c.draw(image);
      EXPECT_EQ(window().dirty, c.changes) << c.what << (held ? ", held" : ", at once");
    }
  }
}

TEST_F(PictureTest, ScreenshotShowsTextPrintedSinceTheLastPicture) {
  fillBox(0, 0, 0, 639, 383, 3);
  locate(0, 78, 4);
  setColor(0, 10);
  printText(0, "戦艦");
  std::filesystem::path file = test::testDataHome() / "picture-test.png";
  writeOutputFile(file.string(), screenshotPng());
  // The text is in the picture the screenshot was taken from.
  EXPECT_EQ(picture(window()), repainted(graphicsPixels(window()), window()));
  EXPECT_NE(picture(window()), graphicsPixels(window()));
  EXPECT_TRUE(std::filesystem::exists(file));
}
