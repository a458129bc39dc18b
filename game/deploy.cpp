// Initial deployment: the forts at their fixed hexes, the ships on random
// free hexes by slot, the battleship's equipment for the game type and
// difficulty, and its starting row away from the fleet's strength.
#include "game/deploy.h"

#include <cmath>

#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

namespace {

enum ColumnRule { Near, ForwardA, ForwardB, InnerSub };

int16_t drawColumn(ColumnRule rule) {
  int t = gameType;
  switch (rule) {
    case Near: return storeInteger(2 * (17 + std::floor(rnd(1) * 3)));
    case ForwardA: return storeInteger(2 * (7 + std::floor(rnd(1) * (t + 3))));
    case ForwardB: return storeInteger(2 * (7 + std::floor(rnd(1) * (t + 4))));
    case InnerSub: return storeInteger(2 * (16 + std::floor(rnd(1) * 6)));
  }
  return 0;
}

int16_t drawRow() { return storeInteger(2 * (2 + std::floor(rnd(1) * 5)) + 1); }

// The columns a rule can draw: from first to last in steps of two.
void columnsOf(ColumnRule rule, int& first, int& last) {
  int t = gameType;
  switch (rule) {
    case Near: first = 34, last = 38; break;
    case ForwardA: first = 14, last = 2 * t + 18; break;
    case ForwardB: first = 14, last = 2 * t + 20; break;
    case InnerSub: first = 32, last = 42; break;
  }
}

bool acceptable(int c, int r) { return Board[c][r] != Land && Board[c][r] <= 10; }

// Whether any hex the rule and the row rule can draw would be accepted.
bool ruleHasFreeHex(ColumnRule rule) {
  int first = 0, last = -1;
  columnsOf(rule, first, last);
  for (int c = first; c <= last; c += 2) {
    for (int r = 5; r <= 13; r += 2) {
      if (acceptable(c, r)) return true;
    }
  }
  return false;
}

// The slot's own rule, unless land and the units placed before it have
// taken every hex that rule can draw: redrawing would then never end, and
// the next rule with a free hex serves instead. Draws nothing.
ColumnRule ruleWithFreeHex(ColumnRule own) {
  if (ruleHasFreeHex(own)) return own;
  for (ColumnRule other : {ForwardB, InnerSub, ForwardA, Near}) {
    if (ruleHasFreeHex(other)) return other;
  }
  return own;
}

ColumnRule columnRuleOf(int slot) {
  switch (slot % 10) {
    case 1:
    case 3: return InnerSub;
    case 2:
    case 4: return ForwardB;
    case 5: return slot <= 10 ? Near : ForwardB;
    case 6:
    case 7: return slot <= 10 ? Near : ForwardA;
    default: return slot <= 20 ? Near : ForwardB;  // slot mod 10 = 8
  }
}

void setStrengths(int slot, int move, int attack, int defense, int range) {
  UnitSlot& u = UnitTable[slot];
  u.move = static_cast<int16_t>(move);
  u.attack = static_cast<int16_t>(attack);
  u.defense = static_cast<int16_t>(defense);
  u.range = static_cast<int16_t>(range);
}

void placeForts() {
  for (int k = 1; k <= gameType - 1; ++k) {
    int s = 10 * k;
    UnitTable[s - 1].col = UnitTable[s].col = static_cast<int16_t>(38 - 2 * k);
    UnitTable[s - 1].row = 7;
    UnitTable[s].row = 11;
    Board[38 - 2 * k][7] = Board[38 - 2 * k][11] = Sea + 10 * OccupantShip;
    drawUnit(s, Ready);
    drawUnit(s - 1, Ready);
    setStrengths(s - 1, 0, 6, 1, 8);
    setStrengths(s, 0, 6, 1, 8);
  }
}

void placeShips() {
  for (int i = 1; i <= unitCount; ++i) {
    UnitKind kind = unitKindOf(i);
    if (kind == Fort) continue;
    ColumnRule rule = ruleWithFreeHex(columnRuleOf(i));
    int16_t c, r;
    do {
      c = drawColumn(rule);
      r = drawRow();
    } while (!acceptable(c, r));
    // The full value replaces the terrain, minefield codes of the hex included.
    Board[c][r] = kind == Submarine ? Sea + 10 * OccupantSub : Sea + 10 * OccupantShip;
    UnitTable[i].col = c;
    UnitTable[i].row = r;
    drawUnit(i, Ready);
    switch (kind) {
      case Submarine: setStrengths(i, 2, 3, 3, 1); break;
      case Destroyer: setStrengths(i, 4, 2, 2, 2); break;
      case Carrier: setStrengths(i, 2, 3, 2, 4); break;
      case Cruiser: setStrengths(i, 3, 4, 3, 2); break;
      case Fort: break;
    }
  }
  for (int i = 1; i <= unitCount; ++i) {
    UnitTable[i].startCol = UnitTable[i].col;
    UnitTable[i].startRow = UnitTable[i].row;
  }
}

void fillEquipment() {
  int t = gameType, d = difficulty;
  EnemyEquipment[Missile].count = storeInteger(t * (t + d - 1));
  EnemyEquipment[MainGun].count = storeInteger(t + d - 1);
  EnemyEquipment[SecondaryGun].count = storeInteger((t + d) * 2);
  EnemyEquipment[DepthCharge].count = storeInteger(t * 4 + d * 2);
  EnemyEquipment[Propulsion].count = storeInteger((t + d) * 15 + 15);
  const int16_t attack[] = {0, 6, 4, 3, 1, 0};
  const int16_t defense[] = {0, 3, 4, 3, 1, 1};
  const int16_t range[] = {0, 5, 3, 2, 1, 0};
  for (int e = Missile; e <= Propulsion; ++e) {
    EnemyEquipment[e].eqAttack = attack[e];
    EnemyEquipment[e].eqDefense = defense[e];
    EnemyEquipment[e].eqRange = range[e];
  }
}

}  // namespace

void chooseStartingHex() {
  enemyCol = 2;
  int a = 0, b = 0, c = 0, d = 0;
  for (int i = 1; i <= unitCount; ++i) {
    if (unitKindOf(i) == Fort) continue;
    int r = UnitTable[i].row, attack = UnitTable[i].attack;
    if (r == 5) a += attack;
    if (r == 7 || r == 9) b += attack;
    if (r == 11) c += attack;
    if (r == 13) d += attack;
  }
  if (b + c + d <= a) {
    enemyRow = 13;
  } else if (a + b + c <= d) {
    enemyRow = 5;
  } else if (b + c <= a + d) {
    enemyRow = 9;
  } else if (c + d < a + b) {
    enemyRow = 11;
  } else if (c + d > a + b) {
    enemyRow = 7;
  } else {
    // The fleet as strong in rows 11 and 13 as in rows 5 to 9: row 9 most
    // often, else 11 or 7 by chance.
    if (rnd(1) > 0.3) {
      enemyRow = 9;
    } else {
      enemyRow = rnd(1) > 0.5 ? 11 : 7;
    }
  }
}

void deployForces() {
  unitCount = storeInteger(gameType * 10 - 2);
  placeForts();
  placeShips();
  fillEquipment();
  chooseStartingHex();
}

}  // namespace game
