// The turn loop: five phases in a fixed order, framed by the panel clearing,
// until runCombatChecks finds a result; then the result screen and the replay.
#include "game/turns.h"

#include <cstring>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "fleet/phases.h"
#include "game/frames.h"
#include "game/sprites.h"
#include "game/state.h"

namespace game {

using namespace console;

namespace {

bool destroyerAfloat() {
  for (int slot = 5; slot <= unitCount; ++slot) {
    if ((slot % 10 == 5 || slot % 20 == 8) && UnitTable[slot].defense > 0) return true;
  }
  return false;
}

void clearRows(int column, int firstRow, int lastRow, int width) {
  for (int row = firstRow; row <= lastRow; ++row) clearText(column, row, width);
}

void drawWreckHex() {
  int c = enemyCol, r = enemyRow;
  fillBox(0, 10 * c - 9, 20 * r - 20, 10 * c + 10, 20 * r - 1, 11);
  drawWreck(c, r);
  drawBox(0, 10 * c - 9, 20 * r - 20, 10 * c + 11, 20 * r, 0);
}

// Whether a game the fleet has lost while the headquarters stands goes round
// in circles: the battleship afloat stands, for the 10th check in a row, on a
// hex it stood on at an earlier check. It bounces on the west edge, where it
// stops only after destroying the headquarters, or land has boxed it in;
// either way it can reach neither the headquarters nor home. Notes the
// battleship's hex on every check it is asked at.
bool battleshipGoesInCircles() {
  if (fleetStrength >= 1 || hqIntact != 1 || enemyAfloat != 1) return false;
  int16_t& seen = enemyHexSeen[enemyCol][enemyRow];
  if (seen) {
    ++enemyHexRepeats;
  } else {
    seen = 1;
    enemyHexRepeats = 0;
  }
  return enemyHexRepeats >= 10;
}

// Steps 7 to 9 of a turn, and the checks they can lead to. Returns true when
// the game has ended and the replay was chosen.
bool playerPhases() {
  for (;;) {
    playerMovePhase();
    if (playerAttackPhase()) {
      if (runCombatChecks()) return true;
      continue;
    }
    int sum = 0;
    for (int e = Missile; e <= Propulsion; ++e) {
      if (EnemyEquipment[e].count < 1) EnemyEquipment[e].count = 0;
      sum += EnemyEquipment[e].count;
    }
    if (sum == 0) {
      // A battleship stripped by ramming in the move phase ends here.
      if (runCombatChecks()) return true;
      continue;
    }
    return false;
  }
}

}  // namespace

void turnLoop() {
  for (;;) {
    drawBattleship();
    pause(50);
    if (typeKey >= 6) freePlacement();

    clearRows(53, 0, 16, 27);
    fillBox(0, 480, 20, 630, 280, 0);
    locate(0, 19, 23);
    printText(0, spaces(20));
    for (int slot = 1; slot <= unitCount; ++slot) {
      if (unitKindOf(slot) == Fort && UnitTable[slot].defense > 0) drawUnit(slot, Ready);
    }

    enemyMovePhase();
    enemyAttackPhase();
    if (runCombatChecks()) return;
    if (playerPhases()) return;

    if (destroyerAfloat()) destroyerMovePhase();

    clearRows(55, 2, 16, 25);
    fillBox(0, 480, 20, 620, 190, 0);
  }
}

bool runCombatChecks() {
  bool afloat = false;
  for (int e = Missile; e <= Propulsion; ++e) afloat |= EnemyEquipment[e].count >= 1;
  enemyAfloat = afloat ? 1 : 0;
  int strength = 0;
  for (int slot = 1; slot <= unitCount; ++slot) {
    if (UnitTable[slot].defense > 0) strength += UnitTable[slot].attack;
  }
  fleetStrength = storeInteger(strength);

  clearRows(55, 0, 15, 25);
  if (enemyAfloat == 0) drawWreckHex();
  fillBox(0, 480, 20, 634, 320, 0);

  int s = fleetStrength, t = completeVictoryThreshold;
  bool propulsionLeft = EnemyEquipment[Propulsion].count >= 1;
  if (s < 1 && hqIntact == 0) {
    showResult("攻撃側完全勝利", 2);
  } else if (enemyCol < 3 && hqIntact == 0) {
    showResult("攻撃側勝利", 3);
  } else if (enemyAfloat == 0 && hqIntact == 0) {
    showResult("攻撃側辛勝", 6);
  } else if ((enemyCol < 3 && hqIntact == 1) || (enemyAfloat == 1 && s < 1 && hqIntact == 1 && !propulsionLeft)) {
    showResult("防衛側辛勝", 4);
  } else if (enemyAfloat == 0 && hqIntact == 1 && s > t) {
    showResult("防衛側完全勝利", 7);
  } else if (enemyAfloat == 0 && hqIntact == 1 && s > 0) {
    showResult("防衛側勝利", 5);
  } else if (enemyAfloat == 0 && hqIntact == 1) {
    // The battleship sunk with the headquarters standing and no unit left:
    // none of the tests above holds, and the game would never end. The
    // headquarters survived, so the defender has won, narrowly.
    showResult("防衛側辛勝", 4);
  } else if (battleshipGoesInCircles()) {
    // The headquarters survived and the battleship reaches it no more: as
    // when it turns back or is left without propulsion.
    showResult("防衛側辛勝", 4);
  } else {
    return false;
  }
  return true;
}

void showResult(const char* gradeText, int color) {
  grade = gradeText;
  locate(0, 62, 9);
  setColor(0, color);
  printText(0, gradeText);
  for (int row = 19; row <= 23; ++row) {
    locate(0, 62, row);
    printText(0, spaces(1));
  }
  locate(0, 60, 2);
  setColor(0, 7);
  printText(0, "ノルザーグ ！");
  locate(0, 62, 5);
  printText(0, "全ゲーム終了");
  locate(0, 19, 23);
  printText(0, spaces(20));
  locate(0, 9, 23);
  setColor(0, 7);
  printText(0, "もっとやりますか ?   Hit Y - N Key");
  for (;;) {
    std::string key = waitForKey();
    if (key == "N" || key == "n") {
      clearScreen(0, 0);
      endProgram(0);
    }
    if (key == "Y" || key == "y") break;
  }
  std::memset(Board, 0, sizeof Board);
  std::memset(UnitTable, 0, sizeof UnitTable);
  std::memset(EnemyEquipment, 0, sizeof EnemyEquipment);
}

}  // namespace game
