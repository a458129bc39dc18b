// The main window's state and the output onto it: the character grid, its
// cells and text modes, the graphics layer, the key buffer, and the routines
// of screen.cpp and graphics.cpp that the rest of the runtime calls (text
// output, repaint, the picture brought up to date). Internal to console/;
// tests, tools and benchmarks may include it to look at a window (the game
// sees only console.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "console/drawing_queue.h"
#include "console/platform.h"

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 24;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// What a cell of the grid holds: a single-byte character, or one half of a
// double-byte character, which is drawn across its two cells from the lead.
enum class ByteKind : std::uint8_t {
  Single = 0,
  Lead = 1,   // the first byte; its trail stands in the next cell
  Trail = 2,  // the second byte; drawn with the lead in the cell before
};

// The text modes, as setColor takes them: bit 0 reverse (an opaque cell in
// the text colour, the glyph in the background colour), bit 2 the bright half
// of the text colours. 2, 3 and anything above 5 are no mode.
enum class TextMode : std::uint8_t { NormalDark = 0, ReverseDark = 1, NormalBright = 4, ReverseBright = 5 };

constexpr bool isReverseMode(TextMode mode) { return mode == TextMode::ReverseDark || mode == TextMode::ReverseBright; }
constexpr bool isBrightMode(TextMode mode) { return mode == TextMode::NormalBright || mode == TextMode::ReverseBright; }
// The mode a setColor number names, or nullopt when it names none.
constexpr std::optional<TextMode> textModeOf(int number) {
  switch (number) {
    case 0: return TextMode::NormalDark;
    case 1: return TextMode::ReverseDark;
    case 4: return TextMode::NormalBright;
    case 5: return TextMode::ReverseBright;
    default: return std::nullopt;
  }
}

// One cell of the character grid.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t color = 7;
  TextMode mode = TextMode::NormalBright;  // the mode it was printed in
  ByteKind byteKind = ByteKind::Single;
};

using TextRow = std::array<Cell, kColumns>;

// The 256-byte ring of typed key codes; holds at most 255.
struct KeyBuffer {
  std::array<std::uint8_t, 256> cells{};
  std::uint8_t read = 0;
  std::uint8_t write = 0;

  bool empty() const { return read == write; }
  bool full() const { return static_cast<std::uint8_t>(write + 1) == read; }
  bool push(std::uint8_t code) {
    if (full()) return false;
    cells[write++] = code;
    return true;
  }
  std::uint8_t front() const { return cells[read]; }
  void pop() { ++read; }
  void clear() { read = write; }
};

// A pixel plane of the screen's size, black at first (0, the first of the
// graphics colours). Its memory comes from fresh zeroed pages (calloc), so
// that a page nothing draws on is never touched: a headless run draws on few
// of them. Copies are whole planes; a copy as a vector is made on request.
class Plane {
 public:
  static constexpr std::size_t kPixels = std::size_t{kScreenWidth} * kScreenHeight;

  Plane() : pixels_(static_cast<std::uint32_t*>(std::calloc(kPixels, sizeof(std::uint32_t)))) {
    if (!pixels_) throw std::bad_alloc();
  }
  Plane(const Plane& other) : Plane() { std::copy(other.begin(), other.end(), begin()); }
  Plane& operator=(const Plane& other) {
    if (this != &other) std::copy(other.begin(), other.end(), begin());
    return *this;
  }
  ~Plane() { std::free(pixels_); }

  std::uint32_t* data() { return pixels_; }
  const std::uint32_t* data() const { return pixels_; }
  static constexpr std::size_t size() { return kPixels; }
  std::uint32_t* begin() { return pixels_; }
  std::uint32_t* end() { return pixels_ + kPixels; }
  const std::uint32_t* begin() const { return pixels_; }
  const std::uint32_t* end() const { return pixels_ + kPixels; }
  std::uint32_t& operator[](std::size_t i) { return pixels_[i]; }
  std::uint32_t operator[](std::size_t i) const { return pixels_[i]; }
  operator std::vector<std::uint32_t>() const { return {begin(), end()}; }
  friend bool operator==(const Plane& a, const Plane& b) { return std::equal(a.begin(), a.end(), b.begin()); }
  friend bool operator==(const Plane& a, const std::vector<std::uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::uint32_t* pixels_;
};

struct MainWindow {
  std::array<TextRow, kRows> textLayer{};
  // What the window shows, except that the text cells marked in staleCells
  // are drawn only when a picture is needed: read it through picture().
  Plane screenPixels;
  Plane graphicsLayer;  // graphics only, never text
  // Cells whose pixels on the screen are still to be drawn from the graphics
  // layer and their text; bit c of staleCells[r] is cell (c, r).
  std::array<std::array<std::uint64_t, 2>, kRows> staleCells{};
  std::uint32_t staleRows = 0;  // bit r: row r has stale cells

  int cursorColumn = 0, cursorRow = 0;
  int textColorNumber = 7;
  int backColorNumber = 0;
  int graphicsColorNumber = 15;
  TextMode textMode = TextMode::NormalBright;
  int lineWidth = kColumns;
  bool cursorVisible = false;
  // The pending lead byte: the first byte of a double-byte character whose
  // second byte has not been printed yet, the cell it keeps and where the
  // cursor stood after it.
  std::uint8_t pendingLeadByte = 0;
  int pendingColumn = 0, pendingRow = 0;
  int pendingCursorColumn = 0, pendingCursorRow = 0;

  double lastPointX = 0, lastPointY = 0;

  KeyBuffer keyBuffer;
  bool dirty = true;  // the screen changed since it was last presented
  // The drawing not yet done on screenPixels and graphicsLayer (headless,
  // where nothing is shown): every reader of either plane draws it first
  // (picture() and graphicsPixels() do).
  HeldDrawing held;
};

// Text output with the output rules (CR, LF, wrapping, scrolling), no fit rule.
void outputBytes(MainWindow& w, std::string_view sjisBytes);
// Copies the graphics layer to the screen and draws every text row over it.
void repaint(MainWindow& w);
// Brings the picture up to date: draws the text cells still waiting to be
// drawn. Every reader of the screen's pixels calls it first (picture() does).
void bringPictureUpToDate(MainWindow& w);
// The same for the cells that meet the pixel rectangle x0..x1 by y0..y1
// (inclusive, clipped): a drawing operation calls it for the pixels it
// covers before it draws, so that it covers the text printed before it.
// overwritten: the drawing replaces every pixel of the rectangle, so the
// cells wholly inside it need not be drawn at all.
void bringCellsUpToDate(MainWindow& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        bool overwritten = false);
// The window's picture with all its text drawn.
const Plane& picture(MainWindow& w);
// The graphics layer with all its drawing done.
Plane& graphicsPixels(MainWindow& w);

// The colour a graphics colour number (0..15, taken modulo 16) draws in.
std::uint32_t graphicsColor(int number);

}  // namespace console
