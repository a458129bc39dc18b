// The player attack phase: every sound unit with the battleship in range
// fires alone at one kind of its equipment or commits its strength to
// concentrated fire on a weapon kind; pools still standing after the last
// unit are fired together.
#include <cmath>
#include <cstdlib>
#include <string>

#include "enemy/steps.h"
#include "fleet/phases.h"
#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

namespace {

bool inRange(int u) {
  const UnitSlot& unit = UnitTable[u];
  return withinReach(enemyCol, enemyRow, unit.col, unit.row, unit.range);
}

bool battleshipStripped() {
  for (int k = Missile; k <= Propulsion; ++k) {
    if (EnemyEquipment[k].count >= 1) return false;
  }
  return true;
}

// One draw: an attack of strength t on weapon kind k hits with chance
// (floor(t / defence) + 1) / 6.
bool attackSucceeds(int k, int t) {
  return std::floor(t / static_cast<double>(EnemyEquipment[k].eqDefense)) + 1 > 6 * rnd(1);
}

// The count of kind k on the equipment panel, never below 0: a count below 0
// is set to 0 in EnemyEquipment first.
void updateCount(int k) {
  int16_t& count = EnemyEquipment[k].count;
  if (count < 0) count = 0;
  clearText(58, 18 + k, 3);
  locate(0, 58, 18 + k);
  setColor(0, TextYellow);
  printUsing(0, "###", count);
}

void resetPool(int k) {
  EnemyEquipment[k].concentratedAttack = 0;
  clearText(53, 8, 19);
}

// Fires what is pooled on weapon kind k: a hit destroys one piece.
void firePool(int k) {
  showAttackStart();
  if (attackSucceeds(k, EnemyEquipment[k].concentratedAttack)) {
    EnemyEquipment[k].count -= 1;
    showAttackHit();
    updateCount(k);
  } else {
    showAttackFailed();
  }
}

// The chance in per cent that unit u would have firing at weapon kind k now,
// with what is pooled on k counted in.
void printChance(int u, int k) {
  static constexpr int kDefence[] = {0, 3, 4, 3, 1};
  double strength = EnemyEquipment[k].concentratedAttack + UnitTable[u].attack;
  int16_t p = storeInteger(std::floor(100 * (std::floor(strength / kDefence[k]) + 1) / 6));
  if (p > 100) {
    printText(0, "100");
  } else {
    printText(0, p);
  }
}

void showAttackPanel(int u) {
  const UnitSlot& unit = UnitTable[u];
  setColor(0, TextCyan);
  clearText(61, 3, 19);
  locate(0, 65, 3);
  printText(0, unitNameOf(u));
  printText(0, " は");
  locate(0, 59, 5);
  printText(0, "どこを射撃しますか ?");
  locate(0, 63, 7);
  setColor(0, TextWhite);
  printText(0, "Hit 1 - 5 Key");
  setColor(0, TextCyan);
  locate(0, 61, 9);
  printText(0, "(集中射撃の場合は");
  locate(0, 63, 10);
  printText(0, "Hit 6 - 9 Key)");
  const StatLine lines[] = {
      {13, unit.attack, "   攻撃力　"},
      {14, unit.defense, "   防御力　"},
      {15, unit.range, "   射程距離"},
  };
  printStatLines(lines, 71, 57);
  setColor(0, TextWhite);
  for (int k = Missile; k <= Propulsion; ++k) {
    locate(0, 62, 18 + k);
    printUsing(0, "#", k);
  }
  setColor(0, TextCyan);
  clearText(64, 18, 16);
  locate(0, 71, 18);
  printText(0, "命中率(%)");
  const char* const kLabels[] = {"対艦ミサイル", "主砲　　　　", "副砲　　　　", "爆雷　　　  "};
  for (int k = Missile; k <= DepthCharge; ++k) {
    locate(0, 64, 18 + k);
    printText(0, kLabels[k - 1]);
    printChance(u, k);
  }
  locate(0, 64, 23);
  printText(0, "推進機　     33");
}

// The digit value of the next key; any key that is not a digit is 0.
int16_t readTargetKey() {
  for (;;) {
    double value = parseNumber(waitForKey());
    if (value >= 0 && value <= 9) return storeInteger(value);
  }
}

// Unit u fires as the key tells it: targetKey, set by the caller.
void fireUnit(int u) {
  int16_t attack = UnitTable[u].attack;
  setColor(0, TextYellow);
  if (targetKey == 5) {
    showAttackStart();
    if (rnd(1) < 0.33) {
      showAttackHit();
      int16_t& count = EnemyEquipment[Propulsion].count;
      count = static_cast<int16_t>(count - attack);
      updateCount(Propulsion);
    } else {
      showAttackFailed();
    }
    resetPool(Propulsion);
  } else if (targetKey >= 1 && targetKey <= 4) {
    int k = targetKey;
    int16_t& pool = EnemyEquipment[k].concentratedAttack;
    pool = static_cast<int16_t>(pool + attack);
    firePool(k);
    resetPool(k);
  } else if (targetKey >= 6 && targetKey <= 9) {
    int16_t& pool = EnemyEquipment[targetKey - 5].concentratedAttack;
    pool = static_cast<int16_t>(pool + attack);
  }
}

}  // namespace

bool playerAttackPhase() {
  locate(0, 59, 0);
  setColor(0, TextCyan);
  printText(0, "味方艦隊 攻撃フェイズ");
  for (int row = 1; row <= 16; ++row) clearText(55, row, 25);
  clearText(15, 23, 25);
  clearPanel(634, 323);
  putImage(0, kEquipmentPictureX, kEquipmentPictureY, true, 20, 20, battleshipImage);

  for (int u = 1; u <= unitCount; ++u) {
    const UnitSlot& unit = UnitTable[u];
    if (unit.defense < 1) continue;
    drawUnit(u, unit.damage > 0 ? Damaged : inRange(u) ? Ready : Finished);
  }

  for (int u = 1; u <= unitCount; ++u) {
    const UnitSlot& unit = UnitTable[u];
    if (unit.defense < 1 || unit.damage > 0 || !inRange(u)) continue;
    drawUnit(u, Commanded);
    putImage(0, 486, 48, true, 20, 20, scratchImage);
    showAttackPanel(u);
    targetKey = readTargetKey();
    fireUnit(u);
    drawUnit(u, Finished);
    if (battleshipStripped()) return true;
  }

  // Pools nobody fired are fired now, one kind after another. Only a pool's
  // hit can end the phase here: a battleship that rams stripped before the
  // phase is left to the turn's own check, which sets its counts to 0 first.
  for (int k = Missile; k <= DepthCharge; ++k) {
    bool fired = EnemyEquipment[k].concentratedAttack >= 1;
    if (fired) firePool(k);
    EnemyEquipment[k].concentratedAttack = 0;
    if (fired && battleshipStripped()) return true;
  }

  clearText(48, 16, 32);
  clearText(51, 17, 29);
  for (int row = 19; row <= 21; ++row) clearText(0, row, 20);
  return false;
}

}  // namespace game
