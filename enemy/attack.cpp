// The enemy attack phase: depth charges, secondary guns, main guns and
// missiles in that order, each at the headquarters first and then at the
// units in reach; every shot is resolved by fireAtUnit.
#include <cmath>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "game/frames.h"

namespace game {

using namespace console;

namespace {

// Puts unit t's image of this variant on its hex, through scratchImage.
void putUnitImage(int t, SpriteVariant variant) {
  scratchImage = shipImages[unitKindOf(t)][variant];
  putImage(0, cellX(UnitTable[t].col), cellY(UnitTable[t].row), true, 20, 20, scratchImage);
}

// The tens of a Board element tell who stands on the hex and the units digit is the ground, so the
// remainder by 10 empties the hex and keeps its ground: 24 becomes 4.
void removeOccupant(int t) {
  int16_t& element = Board[UnitTable[t].col][UnitTable[t].row];
  element = static_cast<int16_t>(element % 10);
}

bool inReachOfBattleship(int t, int reach) {
  return withinReach(enemyCol, enemyRow, UnitTable[t].col, UnitTable[t].row, reach);
}

// A shot at the headquarters when it is in reach: it falls, and the shot is spent.
void shootHeadquarters(int reach, int16_t& shots) {
  if (!hqWithinReach(reach)) return;
  hqIntact = 0;
  // The count is passed by reference. The depth charge and gun sections hand in shotsLeft, a
  // working copy, while the missile section hands in the equipment count itself.
  shots = static_cast<int16_t>(shots - 1);
  clearHeadquartersHex();
}

// Each pass fires at the first squadron it can serve and then starts again from unit 1, so one
// squadron can draw salvo after salvo until it is gone, out of luck or the charges run out. The
// equipment count is only read here; shotsLeft does the counting down.
void fireDepthChargeSection() {
  shotsLeft = EnemyEquipment[DepthCharge].count;
  if (shotsLeft < 1) return;
  shootHeadquarters(1, shotsLeft);
  for (;;) {
    for (int i = 1; i <= unitCount; ++i) {
      if (unitKindOf(i) != Submarine || UnitTable[i].defense < 1 || !inReachOfBattleship(i, 1)) continue;
      int defense = UnitTable[i].defense;
      // As many charges as the squadron's strength, or one fewer when only
      // that many are left; none when fewer still.
      int salvo = 0;
      if (shotsLeft > 2 && defense == 3) {
        salvo = 3;
      } else if (shotsLeft > 1 && (defense == 2 || defense == 3)) {
        salvo = 2;
      } else if (shotsLeft > 0 && (defense == 1 || defense == 2)) {
        salvo = 1;
      }
      // With one charge left a squadron of three is passed over, but a weaker one later in the
      // table can still take it.
      if (salvo == 0) continue;
      shotStrength = static_cast<int16_t>(salvo);
      shotsLeft = static_cast<int16_t>(shotsLeft - salvo);
      fireDepthCharges(i);
      break;
    }
    // fireAtUnit sets firedThisPass for a depth charge, so a pass that found no target leaves it 0
    // and ends the section. Every further pass spends at least one charge, which bounds the loop.
    bool again = firedThisPass == 1 && shotsLeft > 0;
    firedThisPass = 0;
    if (!again) return;
  }
}

void fireGun(EquipmentKind gun, int t) {
  if (gun == MainGun) {
    fireMainGun(t);
  } else {
    fireSecondaryGun(t);
  }
}

// The passes of one gun kind: damaged units, then surface units and forts,
// then submarine squadrons (a second time with one-boat squadrons).
void fireGunSection(EquipmentKind gun, int reach) {
  shotsLeft = EnemyEquipment[gun].count;
  if (shotsLeft < 1) return;
  drawBattleship();
  shootHeadquarters(reach, shotsLeft);
  for (;;) {
    // The search starts afresh for each shot. A unit damaged by the last shot is therefore found
    // by the first loop and fired at again before any undamaged one.
    int target = 0;
    for (int i = 1; i <= unitCount && target == 0; ++i) {
      const UnitSlot& unit = UnitTable[i];
      if (unit.defense >= 1 && unit.damage != DamageNone && inReachOfBattleship(i, reach) && shotsLeft > 0) {
        target = i;
      }
    }
    for (int i = 1; i <= unitCount && target == 0; ++i) {
      if (unitKindOf(i) != Submarine && UnitTable[i].defense >= 1 && inReachOfBattleship(i, reach) && shotsLeft > 0) {
        target = i;
      }
    }
    // A surface unit or fort in reach stays a target until it sinks, so the squadrons below get
    // only the shots left when none of these remains.
    if (target == 0) break;
    shotsLeft = static_cast<int16_t>(shotsLeft - 1);
    fireGun(gun, target);
    if (shotsLeft < 1) return;
  }
  for (;;) {
    for (int i = 1; i <= unitCount; ++i) {
      // The lower limit is 2 boats while smallSubsPass is 0 and 1 boat once it is 1. Each pass
      // fires at most once at a squadron.
      if (unitKindOf(i) != Submarine || UnitTable[i].defense < 2 - smallSubsPass) continue;
      if (!inReachOfBattleship(i, reach) || shotsLeft < 1) continue;
      shotsLeft = static_cast<int16_t>(shotsLeft - 1);
      firedThisPass = 1;
      fireGun(gun, i);
    }
    // The second pass is earned only by a first pass that fired and left shots over.
    if (smallSubsPass == 0 && firedThisPass == 1 && shotsLeft > 0) {
      smallSubsPass = 1;
      firedThisPass = 0;
      continue;
    }
    // Both flags are shared state and must be back at 0, or the next gun kind would start with the
    // limit for one-boat squadrons.
    smallSubsPass = 0;
    firedThisPass = 0;
    return;
  }
}

void fireMissileSection() {
  // A reference, not a copy: every missile fired leaves the equipment for good.
  int16_t& missiles = EnemyEquipment[Missile].count;
  if (missiles < 1) return;
  drawBattleship();
  shootHeadquarters(5, missiles);
  for (int i = 1; i <= unitCount; ++i) {
    if (unitKindOf(i) != Fort || UnitTable[i].defense < 1) continue;
    if (missiles > 0 && inReachOfBattleship(i, 5)) {
      missiles = static_cast<int16_t>(missiles - 1);
      fireMissile(i);
    }
  }
  for (int i = 1; i <= unitCount; ++i) {
    if (unitKindOf(i) == Submarine || UnitTable[i].defense < 1) continue;
    // Tested again for each unit as the count falls, so this term alone keeps a reserve: with
    // gameType 2 it stops holding at 2 missiles. The other two terms release the reserve.
    bool spare = missiles > 2 * gameType - 2;
    bool fortsGone = missiles > 0 && UnitTable[9].defense < 1 && UnitTable[10].defense < 1;
    bool crippled = missiles > 0 && EnemyEquipment[Propulsion].count < 5 * (gameType + difficulty) + 6 && enemyCol < 30;
    if ((spare || fortsGone || crippled) && inReachOfBattleship(i, 5)) {
      missiles = static_cast<int16_t>(missiles - 1);
      fireMissile(i);
    }
  }
}

// The outcome of a shot at t: sunk (defense 0), damaged, or unchanged,
// written into t's slot, where fireAtUnit reads it.
void rollOutcome(int t) {
  UnitSlot& unit = UnitTable[t];
  // The caller must pass a unit with defense of at least 1, as this divides by it. A main gun shot
  // of strength 4 at defense 3 gives n = 1.
  int n = storeInteger(std::floor(shotStrength / static_cast<double>(unit.defense)));
  if (unit.damage == DamageNone) {
    // With n = 2 an undamaged unit sinks on a draw below 3/6. Otherwise a second, separate draw
    // above 0.5 damages it.
    if (rnd(1) < (n + 1) / 6.0) {
      unit.defense = 0;
    } else if (rnd(1) > 0.5) {
      unit.damage = DamagedNew;
    }
    return;
  }
  // A unit already damaged either sinks or keeps the damage state it had; a larger n makes sinking
  // likelier.
  bool sinks = false;
  if (n >= 5) {
    sinks = true;
  } else if (n == 4) {
    sinks = rnd(1) <= 0.92;
  } else if (n == 3) {
    sinks = rnd(1) <= 0.84;
  } else if (n == 2) {
    sinks = rnd(1) <= 0.75;
  } else if (n == 1) {
    sinks = rnd(1) <= 0.67;
  } else if (n == 0) {
    sinks = rnd(1) > 0.42;
  }
  if (sinks) unit.defense = 0;
}

}  // namespace

bool hqWithinReach(int reach) {
  return (kHeadquartersCol - enemyCol) + std::abs(enemyRow - kHeadquartersRow) < 2 * reach + 1;
}

void fireAtUnit(int t, EquipmentKind weapon) {
  setColor(0, TextRed);
  if (weapon == DepthCharge) firedThisPass = 1;
  locate(0, 60, 7);
  const char* name = weapon == DepthCharge ? "爆雷"
                     : weapon == Missile   ? "ミサイル"
                     : weapon == MainGun   ? "主砲"
                                           : "副砲";
  printText(0, name);
  printText(0, " 発射 ！", Separator::Newline);
  locate(0, 59, 9);
  printText(0, spaces(20));
  locate(0, 59, 11);
  printText(0, spaces(20));
  setColor(0, TextYellow);

  putUnitImage(t, Commanded);
  int c = UnitTable[t].col, r = UnitTable[t].row;
  drawBox(0, 10 * c - 9, 20 * r - 19, 10 * c + 11, 20 * r, GfxRed, kDotted);
  drawBox(0, 10 * c - 8, 20 * r - 18, 10 * c + 10, 20 * r - 1, GfxRed, kDotted);
  drawBox(0, 10 * c - 7, 20 * r - 17, 10 * c + 9, 20 * r - 2, GfxRed, kDotted);
  locate(0, 60, 9);
  printText(0, "攻撃目標 ");
  printText(0, unitNameOf(t));
  messagePause();

  rollOutcome(t);
  UnitSlot& unit = UnitTable[t];
  // For a squadron, damage means one boat lost: strength 3 becomes 2, with attack to match, and
  // the last boat lost sinks it. The mark is cleared at once, so no squadron leaves here damaged.
  // One sunk outright by the roll has no mark and goes on to the common path below.
  if (unitKindOf(t) == Submarine && unit.damage != DamageNone) {
    if (unit.defense > 1) {
      showDamaged(t);
      unit.defense = static_cast<int16_t>(unit.defense - 1);
      unit.damage = DamageNone;
      unit.attack = unit.defense;
    } else {
      removeOccupant(t);
      showSunk(t);
      unit.defense = 0;
      unit.damage = DamageNone;
      unit.attack = 0;
    }
    return;
  }
  if (unit.defense > 0 && unit.damage == DamageNone) {
    showEvaded(t);
    return;
  }
  if (unit.defense < 1) removeOccupant(t);
  if (unit.defense > 0) {
    showDamaged(t);
  } else {
    showSunk(t);
  }
}

void fireDepthCharges(int t) { fireAtUnit(t, DepthCharge); }

void fireMissile(int t) {
  shotStrength = 6;
  fireAtUnit(t, Missile);
}

void fireMainGun(int t) {
  shotStrength = 4;
  fireAtUnit(t, MainGun);
}

void fireSecondaryGun(int t) {
  shotStrength = 3;
  fireAtUnit(t, SecondaryGun);
}

void showSunk(int t) {
  bool fort = unitKindOf(t) == Fort;
  locate(0, 60, 11);
  setColor(0, TextMagenta);
  printText(0, fort ? "爆発 ！！        " : "沈没 ！！        ");
  putUnitImage(t, Damaged);
  frameUnitCell(t);
  messagePause();
  int c = UnitTable[t].col, r = UnitTable[t].row;
  // This replaces whatever ground digit removeOccupant left, so a destroyed fort's hex counts as
  // plain land.
  if (fort) Board[c][r] = Land;
  paintHex(c, r, fort ? GfxLand : GfxSea);
  frameUnitCell(t);
  locate(0, 57, 12);
  printText(0, spaces(16));
  shotStrength = 0;
  locate(0, 56, 8);
  printText(0, spaces(20));
}

void showDamaged(int t) {
  putUnitImage(t, Finished);
  frameUnitCell(t);
  locate(0, 60, 11);
  setColor(0, TextYellow);
  if (unitKindOf(t) == Submarine) {
    printText(0, "一部の艦沈没 ！  ");
    putUnitImage(t, Ready);
    frameUnitCell(t);
  } else {
    printText(0, "損傷 ！！        ");
  }
  messagePause();
  locate(0, 57, 12);
  printText(0, spaces(16));
}

void showEvaded(int t) {
  locate(0, 60, 11);
  setColor(0, TextCyan);
  printText(0, "回避せり ！！    ");
  putUnitImage(t, Ready);
  frameUnitCell(t);
  messagePause();
  locate(0, 57, 12);
  printText(0, spaces(16));
}

void advanceDamageStates() {
  for (int i = 1; i <= unitCount; ++i) {
    UnitSlot& unit = UnitTable[i];
    if (unit.defense < 1) continue;
    // Old damage must be cleared before new damage is aged. In the other order, a unit just aged
    // to DamagedOld would be repaired in the same call.
    if (unit.damage == DamagedOld) unit.damage = DamageNone;
    if (unit.damage == DamagedNew) {
      unit.damage = DamagedOld;
      putUnitImage(i, Damaged);
    } else {
      putUnitImage(i, Ready);
    }
    frameUnitCell(i);
  }
}

void enemyAttackPhase() {
  locate(0, 59, 0);
  setColor(0, TextMagenta);
  printText(0, "敵戦艦 攻撃フェイズ");
  locate(0, 58, 6);
  printText(0, spaces(21));
  drawBattleship();

  fireDepthChargeSection();
  fireGunSection(SecondaryGun, 2);
  fireGunSection(MainGun, 3);
  fireMissileSection();

  showEnemyEquipment();
  // Runs after all the shots, so damage done in this phase is already DamagedOld when the next one
  // begins.
  advanceDamageStates();
  // A headquarters reached by a standard step has only had hqIntact set to 0; its Board element is
  // cleared here.
  if (hqIntact == 0) {
    putImage(0, cellX(kHeadquartersCol), cellY(kHeadquartersRow), true, 20, 20, hqImages[1]);
    clearHeadquartersHex();
  }
  drawBattleship();
}

void clearHeadquartersHex() {
  // Built up from bare Sea rather than by stripping a digit, so the result doesn't depend on what
  // the element held before, and repeated calls give the same value.
  int16_t element = Sea;
  for (int i = 1; i <= unitCount; ++i) {
    const UnitSlot& unit = UnitTable[i];
    if (unit.defense < 1 || unit.col != kHeadquartersCol || unit.row != kHeadquartersRow) continue;
    element = static_cast<int16_t>(element + 10 * (unitKindOf(i) == Submarine ? OccupantSub : OccupantShip));
  }
  Board[kHeadquartersCol][kHeadquartersRow] = element;
}

}  // namespace game
