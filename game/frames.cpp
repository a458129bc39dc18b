// Hex frames, message pauses, the panels and the printing of text tables.
#include "game/frames.h"

namespace game {

using namespace console;

namespace {

// The outline of hex (c, r) and the marks of the minefields on its left
// edges; a fort's hex gets the outline only.
void frameCell(int c, int r, bool marks) {
  // The outline comes first because a fort's frame ends here. Marks go on top of it.
  outlineHex(c, r);
  if (!marks) return;
  // The remainder by 10 drops the occupant, which is stored in the tens, so a mark is still found
  // while a unit stands on the hex.
  if (Board[c][r] % 10 == MineLowerLeft) fillBox(0, 10 * c - 8, 20 * r - 2, 10 * c - 1, 20 * r - 1, GfxBlack);
  if (Board[c][r] % 10 == MineUpperLeft) fillBox(0, 10 * c - 8, 20 * r - 19, 10 * c - 1, 20 * r - 18, GfxBlack);
  // The edge elements beside the hex; a hex on the board's rim has none beyond it.
  if (c > 0 && Board[c - 1][r] % 10 == MineRight) {
    // Same pixels that drawElement in map.cpp fills for element c - 1, so redrawing a hex restores
    // the mark on the edge it shares with its west neighbour.
    drawBox(0, 10 * c - 11, 20 * r - 18, 10 * c - 10, 20 * r - 3, GfxBlack);
  }
  if (c + 1 < kBoardColumns && Board[c + 1][r] % 10 == MineRight) {
    drawBox(0, 10 * c + 9, 20 * r - 18, 10 * c + 10, 20 * r - 3, GfxBlack);
  }
}

// The zero test must come first: askGameOptions leaves pauseLength unset for message time 0. At 9
// the length is ignored and a key ends the pause.
void pauseFor(int length) {
  if (messageTime == 0) return;
  if (messageTime == 9) {
    waitAnyKey();
    return;
  }
  pause(length);
}

}  // namespace

void paintHex(int c, int r, GraphicsColor color) {
  fillBox(0, 10 * c - 9, 20 * r - 20, 10 * c + 10, 20 * r - 1, color);
}

// A hex is two elements wide, and neighbours share their frame lines: hex (2, 13) spans x 11 to
// 31, and hex (4, 13) starts at x 31.
void outlineHex(int c, int r) { drawBox(0, 10 * c - 9, 20 * r - 20, 10 * c + 11, 20 * r, GfxBlack); }

void clearPanel(int right, int bottom) { fillBox(0, kPanelLeft, kPanelTop, right, bottom, GfxBlack); }

void drawBattleship() {
  putImage(0, cellX(enemyCol), cellY(enemyRow), true, 20, 20, battleshipImage);
  frameEnemyCell();
}

void eraseBattleship() {
  fillBox(0, 10 * enemyCol - 9, 20 * enemyRow - 20, 10 * enemyCol + 11, 20 * enemyRow - 1, GfxSea);
  frameEnemyCell();
}

void drawUnit(int slot, SpriteVariant variant) {
  // The slot's col and row must be set before this call, as both the image and the frame are
  // placed from them.
  scratchImage = shipImages[unitKindOf(slot)][variant];
  putImage(0, cellX(UnitTable[slot].col), cellY(UnitTable[slot].row), true, 20, 20, scratchImage);
  frameUnitCell(slot);
}

void clearText(int column, int row, int width) {
  locate(0, column, row);
  printText(0, spaces(width));
}

void printPageText(const PageText& text) {
  locate(0, text.column, text.row);
  if (text.color != kSameColor) setColor(0, text.color);
  printText(0, text.text);
}

void printPageTexts(std::span<const PageText> texts) {
  for (const PageText& text : texts) printPageText(text);
}

void printStatLines(std::span<const StatLine> lines, int valueColumn, int labelColumn) {
  for (const StatLine& line : lines) {
    locate(0, valueColumn, line.row);
    printText(0, line.value);
    locate(0, labelColumn, line.row);
    printText(0, line.label);
  }
}

void frameUnitCell(int slot) {
  bool fort = slot % 10 == 0 || slot % 10 == 9;
  frameCell(UnitTable[slot].col, UnitTable[slot].row, !fort);
}

void frameEnemyCell() { frameCell(enemyCol, enemyRow, true); }

void messagePause() { pauseFor(pauseLength); }

// Message time 3 gives a pauseLength of 150 and a short pause of 75; message time 9 still waits
// for a key.
void shortPause() { pauseFor(roundArgument(pauseLength / 2.0)); }

void waitAnyKey() {
  setColor(0, TextGreen);
  int polls = 0;
  for (;;) {
    const Where poll = Where::current();  // the poll's line: the move's is the next call's
    // The prompt blinks on the poll count: shown at 1, blanked at 1500. From 1500 the run is 1502
    // polls, reaching 3002, which the remainder by 3001 turns back into 1.
    const int untilPrint = polls < 1 ? 1 - polls : polls < 1500 ? 1500 - polls : 3002 - polls;
    // Every poll counts (0 after 3000); the polls go in runs up to the next count that prints.
    PolledKey polled = pollKeysAt(0, untilPrint, 24, 22, poll);
    polls = static_cast<int>((polls + polled.polls) % 3001);
    if (polls == 1) printText(0, "Hit Any Key");
    if (polls == 1500) {
      printText(0, spaces(12));
    }
    if (!polled.key.empty()) break;
  }
  // The key may come while the prompt is showing, so it is blanked once more.
  locate(0, 24, 22);
  printText(0, spaces(12));
}

// Returns the key unjudged; callers such as mainMenu call again when it is not one they accept.
std::string waitForKey(console::Where where) {
  for (;;) {
    console::PolledKey polled = console::pollKeys(0, -1, where);
    if (!polled.key.empty()) return polled.key;
  }
}

void showEnemyEquipment() {
  putImage(0, kEquipmentPictureX, kEquipmentPictureY, true, 20, 20, battleshipImage);
  setColor(0, TextYellow);
  locate(0, 48, 22);
  printText(0, "敵艦 装備");
  locate(0, 64, 18);
  printText(0, spaces(16));
  locate(0, 76, 18);
  printText(0, "射程");
  struct Line {
    int row;
    const char* label;
    EquipmentKind kind;
    const char* format;
    int countColumn;
    const char* range;
  };
  // The ranges are fixed text repeating those fillEquipment sets, so a change there must be made
  // here too. Propulsion has none. Its count needs three digits, as (5 + 2) * 15 + 15 = 120 for
  // game type 5 and difficulty 2, and starts a column earlier so that all counts end in column 60.
  static constexpr Line kLines[] = {
      {19, "対艦ミサイル    ", Missile, "##", 59, "5"},        {20, "主砲　　　　    ", MainGun, "##", 59, "3"},
      {21, "副砲　　　      ", SecondaryGun, "##", 59, "2"},   {22, "爆雷発射機      ", DepthCharge, "##", 59, "1"},
      {23, "推進機         ", Propulsion, "###", 58, nullptr},
  };
  for (const Line& line : kLines) {
    locate(0, 64, line.row);
    printText(0, line.label);
    locate(0, 58, line.row);
    printText(0, spaces(3));
    locate(0, line.countColumn, line.row);
    printUsing(0, line.format, EnemyEquipment[line.kind].count);
    if (line.range) {
      locate(0, 78, line.row);
      printText(0, line.range);
    }
  }
}

}  // namespace game
