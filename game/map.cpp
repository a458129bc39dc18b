// Map generation and board drawing: a sea framed by land, random land hexes
// and minefields in the eastern two thirds, the hex grid and the headquarters.
#include "game/map.h"

#include "game/state.h"

namespace game {

using namespace console;

namespace {

// The terrain roll of a hex in rows 3..15 from column 13 on; a later test
// draws its own number only when the earlier ones failed.
int16_t rollTerrain() {
  if (rnd(1) * 50 < 3) return Land;
  if (rnd(1) * 50 < 8) {
    if (rnd(1) * 30 < 10) return MineLowerLeft;
    if (rnd(1) * 20 < 10) return MineUpperLeft;
    return MineRight;  // held in the hex until its right half takes it
  }
  return Sea;
}

// The value of element (c, r) by the first rule that applies.
int16_t decideElement(int c, int r) {
  if (r == 1 || r == 17) return Land;
  if (r == 2 || r == 16) return (c < 3 || c > 44 || c == 31 || c == 32) ? Land : Sea;
  bool evenRow = r % 2 == 0;
  if (c == 1 || c == 46 || (evenRow && (c == 2 || c == 45))) return Land;
  if (isHex(c, r)) return c < 13 ? int16_t{Sea} : rollTerrain();
  // The right half of the hex just decided.
  int16_t left = Board[c - 1][r];
  if (left == MineRight) {
    Board[c - 1][r] = Sea;
    return MineRight;
  }
  if (left == MineUpperLeft || left == MineLowerLeft) return Sea;
  return left;
}

void drawElement(int c, int r) {
  int16_t v = Board[c][r];
  if (v == Land) {
    fillBox(0, 10 * c - 9, 20 * r - 20, 10 * c + 1, 20 * r, GfxLand);
  } else if (v % 10 == MineLowerLeft) {
    fillBox(0, 10 * c - 8, 20 * r - 2, 10 * c - 1, 20 * r - 1, GfxBlack);
  } else if (v % 10 == MineUpperLeft) {
    fillBox(0, 10 * c - 8, 20 * r - 19, 10 * c - 1, 20 * r - 18, GfxBlack);
  } else if (v % 10 == MineRight && !isHex(c, r)) {
    fillBox(0, 10 * c - 1, 20 * r - 18, 10 * c, 20 * r - 3, GfxBlack);
  }
}

void drawGrid() {
  drawLine(0, 21, 20, 441, 20, GfxBlack);
  for (int i = 1; i <= 14; ++i) drawLine(0, 10, 20 * i + 20, 451, 20 * i + 20, GfxBlack);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 22; ++j) drawLine(0, 20 * j + 1, 40 * i - 20, 20 * j + 1, 40 * i, GfxBlack);
  }
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 23; ++j) drawLine(0, 20 * j - 9, 40 * i, 20 * j - 9, 40 * i + 20, GfxBlack);
  }
  drawLine(0, 21, 320, 441, 320, GfxBlack);
}

}  // namespace

void generateMap() {
  clearScreen(0, 0);
  fillBox(0, 1, 0, 461, 340, GfxSea);
  for (int r = 1; r <= 17; ++r) {
    for (int c = 1; c <= 46; ++c) {
      if (c == 1 && (r == 1 || r == 17)) fillBox(0, 1, 20 * r - 20, 461, 20 * r, GfxLand);
      Board[c][r] = decideElement(c, r);
      if (r >= 2 && r <= 16) drawElement(c, r);
    }
  }
  drawGrid();
  putImage(0, cellX(kHeadquartersCol), cellY(kHeadquartersRow), true, 20, 20, hqImages[0]);
  Board[kHeadquartersCol][kHeadquartersRow] = Sea + 10 * OccupantSub;
  setColor(0, TextGreen);
}

}  // namespace game
