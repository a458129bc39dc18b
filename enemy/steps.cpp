// Unit steps and attack messages: one step of a unit off its hex and onto the
// next, with the ramming of the battleship, and the three status messages of
// the player's attack phase.
#include "enemy/steps.h"

#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

void clearUnitCell(int u) {
  int c = UnitTable[u].col, r = UnitTable[u].row;
  paintHex(c, r, GfxSea);
  frameUnitCell(u);
  Board[c][r] = static_cast<int16_t>(Board[c][r] % 10);
}

void enterUnitCell(int u) {
  UnitSlot& unit = UnitTable[u];
  int c = unit.col, r = unit.row;
  putImage(0, cellX(c), cellY(r), true, 20, 20, shipImages[unitKindOf(u)][Commanded]);
  frameUnitCell(u);

  unit.movesLeft -= 1;
  locate(0, 53, 12);
  printText(0, unit.movesLeft);

  bool squadron = unitKindOf(u) == Submarine;
  Board[c][r] += squadron ? 10 * OccupantSub : 10 * OccupantShip;
  if (c != enemyCol || r != enemyRow) return;

  // Ramming: the unit goes, and takes a propulsion unit with it for every
  // boat it carried.
  int16_t& propulsion = EnemyEquipment[Propulsion].count;
  propulsion -= 1;
  if (squadron) propulsion = storeInteger(propulsion - unit.defense + 1);
  unit.defense = 0;
  unit.movesLeft = 0;
  Board[enemyCol][enemyRow] = static_cast<int16_t>(Board[enemyCol][enemyRow] % 10);
  drawBattleship();
}

void showAttackStart() {
  locate(0, 63, 7);
  setColor(0, TextRed);
  printText(0, "攻撃開始 ！   ");
  shortPause();
}

void showAttackHit() {
  locate(0, 63, 7);
  setColor(0, TextGreen);
  printText(0, "命中　！！    ");
  messagePause();
}

void showAttackFailed() {
  locate(0, 63, 7);
  setColor(0, TextMagenta);
  printText(0, "失敗　　      ");
  messagePause();
}

}  // namespace game
