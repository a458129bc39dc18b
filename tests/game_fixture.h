// A headless runtime with the game's tables back at zero and its module
// registered, for tests that call the game's routines on prepared states.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console_fixture.h"
#include "game/sprites.h"
#include "game/state.h"

namespace test {

// The random generator's next state, as rnd steps it.
inline std::uint32_t stepSeed(std::uint32_t seed) { return seed * 2058568021u + 1276750819u; }

// The first seed whose next draws fall in these [low, high) ranges, in order:
// a test sets it to steer each draw into the branch it is about.
// The search starts at seed from.
inline std::uint32_t seedFor(const std::vector<std::pair<double, double>>& ranges, std::uint32_t from = 1) {
  for (std::uint32_t seed = from;; ++seed) {
    std::uint32_t s = seed;
    bool fits = true;
    for (const auto& [low, high] : ranges) {
      s = stepSeed(s);
      double draw = (s >> 9) / 8388608.0;
      if (draw < low || draw >= high) {
        fits = false;
        break;
      }
    }
    if (fits) return seed;
  }
}

// Ranges for seedFor: a free draw, and draws just either side of an odds
// value p (below(p) for rnd < p, above(p) for rnd > p, atLeast(p) for not
// rnd < p), or exactly p where a draw can hit it (0.5, 0.75).
using Draws = std::vector<std::pair<double, double>>;
inline constexpr std::pair<double, double> any{0.0, 1.0};
constexpr std::pair<double, double> below(double p) { return {p - 0.01, p}; }
constexpr std::pair<double, double> above(double p) { return {p + 1e-6, p + 0.01}; }
constexpr std::pair<double, double> atLeast(double p) { return {p, p + 0.01}; }
constexpr std::pair<double, double> exactly(double p) { return {p, p + 1.0 / 8388608}; }

// As seedFor, but quick when one range is as narrow as a single draw value
// (an odds value hit exactly): the generator's states that give that draw
// are stepped back to their seeds. Which seed it returns may differ from
// seedFor's.
inline std::uint32_t seedForNarrow(const std::vector<std::pair<double, double>>& ranges) {
  std::size_t narrow = 0;
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].second - ranges[i].first < ranges[narrow].second - ranges[narrow].first) narrow = i;
  }
  const auto [low, high] = ranges[narrow];
  if (high - low > 1e-4) return seedFor(ranges);
  auto fits = [&](std::uint32_t seed) {
    std::uint32_t s = seed;
    for (const auto& [lo, hi] : ranges) {
      s = stepSeed(s);
      double draw = (s >> 9) / 8388608.0;
      if (draw < lo || draw >= hi) return false;
    }
    return true;
  };
  for (std::uint32_t value = static_cast<std::uint32_t>(low * 8388608.0); value < 8388608u; ++value) {
    double draw = value / 8388608.0;
    if (draw >= high) break;
    if (draw < low) continue;
    for (std::uint32_t bits = 0; bits < 512; ++bits) {
      std::uint32_t s = (value << 9) | bits;
      for (std::size_t i = 0; i <= narrow; ++i) s = (s - 1276750819u) * 1434629117u;  // one step back
      if (fits(s)) return s;
    }
  }
  return seedFor(ranges);
}

// Sets the generator to seedFor(ranges, from); returns its state once those
// draws are made, for a test to tell how many draws a routine made.
inline std::uint32_t steerDraws(const std::vector<std::pair<double, double>>& ranges, std::uint32_t from = 1) {
  std::uint32_t seed = seedFor(ranges, from);
  console::run().rndSeed = seed;
  for (std::size_t i = 0; i < ranges.size(); ++i) seed = stepSeed(seed);
  return seed;
}

// How many draws took the generator from one state to the other (up to 1000).
inline int drawsBetween(std::uint32_t from, std::uint32_t to) {
  int n = 0;
  for (; from != to && n < 1000; from = stepSeed(from)) ++n;
  return n;
}

// The text dump's 24 rows, each without its trailing blanks.
inline std::vector<std::string> dumpLines() {
  std::vector<std::string> lines;
  std::istringstream in(console::textDump());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.resize(24);
  return lines;
}

// A pixel of the window as it shows.
inline std::uint32_t screenPixel(int x, int y) { return console::picture(*console::run().window)[y * 640 + x]; }

// The filled box (x1, y1)-(x2, y2) in graphics colour n: its four corners
// have the colour and the pixels just beyond them (inside the window) do not.
inline void expectBox(int x1, int y1, int x2, int y2, int n) {
  std::uint32_t colour = console::graphicsColor(n);
  for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}}) {
    EXPECT_EQ(screenPixel(x, y), colour) << "corner " << x << "," << y;
  }
  for (auto [x, y] : {std::pair{x1 - 1, y1}, {x1, y1 - 1}, {x2 + 1, y2}, {x2, y2 + 1}}) {
    if (x >= 0 && x < 640 && y >= 0 && y < 384) {
      EXPECT_NE(screenPixel(x, y), colour) << "beyond " << x << "," << y;
    }
  }
}

// Hex (c, r) as a routine leaves it that paints it over in graphics colour
// fill and frames it again, on a map of graphics colour around: fill inside
// the frame, the frame black, and around on the ring of pixels just outside
// the frame. Pixels of the ring inside the box of hex `drawn` (a neighbour
// drawn since; {0, 0} for none) are not looked at.
inline void expectHexPaintedOver(int c, int r, int fill, int around, std::pair<int, int> drawn = {0, 0}) {
  const std::vector<std::uint32_t>& layer = console::graphicsPixels(*console::run().window);
  auto at = [&](int x, int y) { return layer[y * 640 + x]; };
  const std::uint32_t inside = console::graphicsColor(fill), black = console::graphicsColor(0),
                      outside = console::graphicsColor(around);
  const int left = 10 * c - 9, right = 10 * c + 11, top = 20 * r - 20, bottom = 20 * r;
  auto inDrawn = [&](int x, int y) {
    auto [dc, dr] = drawn;
    return dc > 0 && x >= 10 * dc - 9 && x <= 10 * dc + 11 && y >= 20 * dr - 20 && y <= 20 * dr;
  };
  int wrong = 0;  // the first few misses are named, the rest only counted
  auto expectPixel = [&](int x, int y, std::uint32_t colour, const char* where) {
    if (at(x, y) == colour) return;
    if (++wrong <= 4) ADD_FAILURE() << "hex " << c << "," << r << ": " << where << " pixel " << x << "," << y;
  };
  for (int y = top + 1; y < bottom; ++y) {
    for (int x = left + 1; x < right; ++x) expectPixel(x, y, inside, "inside");
  }
  for (int y = top - 1; y <= bottom + 1; ++y) {
    for (int x = left - 1; x <= right + 1; ++x) {
      bool onFrame =
          x >= left && x <= right && y >= top && y <= bottom && (x == left || x == right || y == top || y == bottom);
      bool onRing = x == left - 1 || x == right + 1 || y == top - 1 || y == bottom + 1;
      if (onFrame) expectPixel(x, y, black, "frame");
      if (onRing && !inDrawn(x, y) && x >= 0 && y >= 0 && x < 640 && y < 384) expectPixel(x, y, outside, "outside");
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of hex " << c << "," << r << " not as painted over";
}

// Every text cell holds '#' and every pixel is white: what a routine
// clears or draws then shows against it.
inline void fillScreen() {
  console::fillBox(0, 0, 0, 639, 383, 15);
  for (auto& row : console::run().window->textLayer) {
    for (console::Cell& cell : row)
      cell = console::Cell{'#', 7, console::TextMode::NormalBright, console::ByteKind::Single};
  }
}

// The window as a test looks at it: the text rows (as dumpLines gives
// them), the cells with their colours and the pixels.
struct Screen {
  std::vector<std::string> lines;
  std::array<console::TextRow, console::kRows> cells;
  std::vector<std::uint32_t> pixels;
  std::uint32_t pixel(int x, int y) const { return pixels[y * 640 + x]; }
  int color(int column, int row) const { return cells[row][column].color; }
};
inline Screen screenNow() {
  return Screen{dumpLines(), console::run().window->textLayer, console::picture(*console::run().window)};
}

// From now on shots[k] is the screen as the poll that finds the script's
// key k sees it (a script of plain keys), before the game takes the key.
inline void keepScreensAtKeyWaits(std::vector<Screen>& shots) {
  shots.clear();
  console::run().onKeyPoll = [&shots](bool waiting) {
    if (waiting && shots.size() + 1 == console::run().feed.next) shots.push_back(screenNow());
  };
}

// A board of open sea inside a frame of land, with the standing
// headquarters on (44, 9).
inline void openSeaBoard() {
  using namespace game;
  for (int c = 1; c <= 46; ++c) {
    for (int r = 1; r <= 17; ++r) Board[c][r] = (c >= 2 && c <= 44 && r >= 2 && r <= 16) ? Sea : Land;
  }
  Board[44][9] = Sea + 10 * OccupantSub;
  hqIntact = 1;
}

// A unit's fields for place(); what a test leaves out is a sound unit of
// attack 3, defence 3 without moves or range.
struct UnitFields {
  int attack = 3;
  int defense = 3;
  int range = 0;
  int move = 0;
  int movesLeft = 0;
  std::int16_t damage = game::DamageNone;
  bool marked = true;  // the Board holds its occupant digit
};

// Puts slot's unit on hex (c, r) with these fields, its start hex there too,
// and marks the hex's occupant digit by the slot's kind; returns the slot.
inline game::UnitSlot& place(int slot, int c, int r, const UnitFields& fields = {}) {
  using namespace game;
  UnitSlot& unit = UnitTable[slot];
  unit.col = unit.startCol = static_cast<int16_t>(c);
  unit.row = unit.startRow = static_cast<int16_t>(r);
  unit.attack = static_cast<int16_t>(fields.attack);
  unit.defense = static_cast<int16_t>(fields.defense);
  unit.range = static_cast<int16_t>(fields.range);
  unit.move = static_cast<int16_t>(fields.move);
  unit.movesLeft = static_cast<int16_t>(fields.movesLeft);
  unit.damage = fields.damage;
  if (fields.marked) {
    Board[c][r] =
        static_cast<int16_t>(Board[c][r] % 10 + 10 * (unitKindOf(slot) == Submarine ? OccupantSub : OccupantShip));
  }
  return unit;
}

class GameTest : public ConsoleTest {
 protected:
  void SetUp() override {
    game::resetTables();
    begin("");
  }
  // A fresh runtime with this script and the game's module registered.
  void begin(const std::string& script, int clock = 10 * 3600 + 7) {
    start(script, clock);
    console::registerModule(console::Module{"NORZA95", game::pixelData()});
  }
};

}  // namespace test
