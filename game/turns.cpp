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

// The result screen's texts beside the grade, and the replay question.
constexpr PageText kGameOver[] = {
    {60, 2, TextWhite, "ノルザーグ ！"},
    {62, 5, kSameColor, "全ゲーム終了"},
};
constexpr PageText kReplayQuestion = {9, 23, TextWhite, "もっとやりますか ?   Hit Y - N Key"};

void clearRows(int column, int firstRow, int lastRow, int width) {
  for (int row = firstRow; row <= lastRow; ++row) clearText(column, row, width);
}

void drawWreckHex() {
  paintHex(enemyCol, enemyRow, GfxSea);
  drawWreck(enemyCol, enemyRow);
  outlineHex(enemyCol, enemyRow);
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

// The player's move and attack phases, and the end-of-game checks they can
// lead to: a battleship left without equipment, by an attack or by its own
// ramming, is checked at once, and a game the checks let go on starts the
// player's phases again. Returns true when the game has ended and the replay
// was chosen; false when the turn goes on with the destroyers.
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
    clearPanel(630, 280);
    clearText(19, 23, 20);
    for (int slot = 1; slot <= unitCount; ++slot) {
      if (unitKindOf(slot) == Fort && UnitTable[slot].defense > 0) drawUnit(slot, Ready);
    }

    enemyMovePhase();
    enemyAttackPhase();
    if (runCombatChecks()) return;
    if (playerPhases()) return;

    if (destroyerAfloat()) destroyerMovePhase();

    clearRows(55, 2, 16, 25);
    clearPanel(620, 190);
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
  clearPanel(634, 320);

  int s = fleetStrength, t = completeVictoryThreshold;
  bool propulsionLeft = EnemyEquipment[Propulsion].count >= 1;
  if (s < 1 && hqIntact == 0) {
    showResult("攻撃側完全勝利", TextRed);
  } else if (enemyCol < 3 && hqIntact == 0) {
    showResult("攻撃側勝利", TextMagenta);
  } else if (enemyAfloat == 0 && hqIntact == 0) {
    showResult("攻撃側辛勝", TextYellow);
    // NOLINTNEXTLINE(bugprone-branch-clone): the grades are tested in this order, and several tests give this one
  } else if (enemyCol < 3 && hqIntact == 1) {
    showResult("防衛側辛勝", TextGreen);
  } else if (enemyAfloat == 1 && s < 1 && hqIntact == 1 && !propulsionLeft) {
    showResult("防衛側辛勝", TextGreen);
  } else if (enemyAfloat == 0 && hqIntact == 1 && s > t) {
    showResult("防衛側完全勝利", TextWhite);
  } else if (enemyAfloat == 0 && hqIntact == 1 && s > 0) {
    showResult("防衛側勝利", TextCyan);
  } else if (enemyAfloat == 0 && hqIntact == 1) {
    // The battleship sunk with the headquarters standing and no unit left:
    // none of the tests above holds, and the game would never end. The
    // headquarters survived, so the defender has won, narrowly.
    showResult("防衛側辛勝", TextGreen);
  } else if (battleshipGoesInCircles()) {
    // The headquarters survived and the battleship reaches it no more: as
    // when it turns back or is left without propulsion.
    showResult("防衛側辛勝", TextGreen);
  } else {
    return false;
  }
  return true;
}

void showResult(const char* gradeText, TextColor color) {
  grade = gradeText;
  printPageText({62, 9, color, gradeText});
  for (int row = 19; row <= 23; ++row) clearText(62, row, 1);
  printPageTexts(kGameOver);
  clearText(19, 23, 20);
  printPageText(kReplayQuestion);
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
