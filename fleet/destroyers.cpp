// The destroyer move phase and free placement: two frames around the
// movement command.
#include "fleet/phases.h"
#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

void destroyerMovePhase() {
  locate(0, 59, 0);
  setColor(0, TextYellow);
  printText(0, "駆逐艦 移動フェイズ　");
  for (int row = 18; row <= 22; ++row) clearText(61, row, 19);
  clearText(61, 23, 18);
  for (int row = 1; row <= 16; ++row) clearText(55, row, 25);
  clearPanel(634, 360);
  showEnemyEquipment();

  // Sound destroyers get three steps; damaged ones are shown but not offered.
  for (int u = 5; u <= unitCount; ++u) {
    UnitSlot& unit = UnitTable[u];
    if (unitKindOf(u) != Destroyer || unit.defense < 1) continue;
    unit.movesLeft = unit.damage > 0 ? 0 : 3;
    drawUnit(u, Ready);
  }

  destroyerPhase = 1;
  moveCommand();
  destroyerPhase = 0;
}

void freePlacement() {
  locate(0, 59, 0);
  setColor(0, TextWhite);
  printText(0, "艦船自由配置モード");
  for (int u = 1; u <= unitCount; ++u) {
    if (unitKindOf(u) != Fort) UnitTable[u].movesLeft = 99;
  }
  destroyerPhase = 0;
  moveCommand();
  typeKey = gameType;
}

}  // namespace game
