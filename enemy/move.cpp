// The enemy move phase: the threat survey made once at the phase start, then
// up to three steps, each chosen by the step decision, the ramming check, the
// standard step or the withdrawal.
#include <cmath>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "game/frames.h"

namespace game {

using namespace console;

namespace {

// What the phase does next.
enum class Next { Decision, Ramming, Standard, Withdrawal, End };

// Labels of the standard step where it may be entered.
enum StandardEntry { S0 = 0, S10 = 10, S11 = 11, S16 = 16, S17 = 17 };

// The Board element one step away in direction d.
int16_t elementToward(StepDirection d) { return Board[enemyCol + kStepCol[d]][enemyRow + kStepRow[d]]; }

bool isPassable(StepDirection d) { return elementToward(d) > 4; }

bool isRammableElement(int value) { return value > 20 || (value > 10 && EnemyEquipment[DepthCharge].count > 0); }

bool isRammable(StepDirection d) { return isRammableElement(elementToward(d)); }

bool hasShip(StepDirection d) { return elementToward(d) > 20; }

int16_t counter(ThreatCounter i) { return ThreatSurvey[i]; }

int rearSum() {
  return counter(midWestNorth) + counter(midWestSouth) + counter(bandNorth) + counter(bandSouth) +
         counter(farWestNorth) + counter(farWestSouth);
}
int northEastSum() {
  return counter(farEastSouth) + counter(midEastNorth) + counter(nearEastNorth) + counter(midWestSouth) +
         counter(bandSouth) + counter(farWestSouth);
}
int southEastSum() {
  return counter(farEastNorth) + counter(midEastSouth) + counter(nearEastSouth) + counter(midWestNorth) +
         counter(bandNorth) + counter(farWestNorth);
}
int northWestSum() {
  return counter(farEastSouth) + counter(midEastSouth) + counter(nearWestNorth) + counter(midWestNorth) +
         counter(bandSouth) + counter(farWestSouth);
}
int southWestSum() {
  return counter(farEastNorth) + counter(midEastNorth) + counter(nearWestSouth) + counter(midWestSouth) +
         counter(bandNorth) + counter(farWestNorth);
}

// The present Propulsion count is at most one third, resp. two thirds, of the start.
bool propulsionBelowOneThird() { return EnemyEquipment[Propulsion].count < 5 * (gameType + difficulty) + 6; }

// Column 2 x (12 - gameType): east of it the battleship rams before anything else.
int rammingLine() { return 2 * (12 - gameType); }
// Column 2 x (13 - gameType): east of it the standard step funnels towards row 9.
int funnelLine() { return 2 * (13 - gameType); }

void takeStep(StepDirection d) {
  eraseBattleship();
  enemyCol = static_cast<int16_t>(enemyCol + kStepCol[d]);
  enemyRow = static_cast<int16_t>(enemyRow + kStepRow[d]);
}

void ramStep(StepDirection d) {
  takeStep(d);
  resolveBattleshipArrival();
}

// The end of a standard step, whether or not a step was taken.
Next endStandardStep() {
  enemyMovesLeft = static_cast<int16_t>(enemyMovesLeft - 1);
  if (rammingTries < 2) return Next::Decision;
  rammingTries = 0;
  return Next::Standard;
}

// The end of a ramming check that made a ramming step or passed.
Next endRammingCheck() {
  rammingTries = static_cast<int16_t>(rammingTries + 1);
  return rammingTries < 2 ? Next::Decision : Next::Standard;
}

// The standard step from label `from`: at most one freeStep, then its end.
Next standardStep(int from) {
  int s = from;
  for (;;) {
    switch (s) {
      case 0:
        if (enemyMovesLeft < 1) return Next::End;
        s = 1;
        break;
      case 1: {
        bool west = enemyCol < funnelLine();
        bool rear = 0.6 * counter(shipsAfloat) < rearSum();
        bool draw = rnd(1) > 0.87;
        if (west && rear && draw) {
          s = 3;
          break;
        }
        bool east = enemyCol > funnelLine();
        bool offRow = enemyRow != 9;
        bool draw2 = rnd(1) < 0.8;
        s = east && offRow && draw2 ? 5 : 2;
        break;
      }
      case 2: {
        bool east = enemyCol > funnelLine();
        bool onRow = enemyRow == 9;
        bool draw = rnd(1) > 0.15;
        if (east && onRow && draw) {
          s = 3;
          break;
        }
        bool east2 = enemyCol > funnelLine();
        bool draw2 = rnd(1) > 0.85;
        s = east2 && draw2 ? 4 : 3;
        break;
      }
      case 3:
        if (isPassable(East)) {
          takeStep(East);
          return endStandardStep();
        }
        s = 4;
        break;
      case 4: {
        bool leans = southEastSum() <= northEastSum();
        bool draw = rnd(1) < 0.8;
        bool line = 4 * enemyRow - enemyCol > 5;
        bool open = isPassable(NorthEast);
        if (leans && draw && line && open) {
          s = 11;
          break;
        }
        bool line2 = 4 * enemyRow + enemyCol < 67;
        bool draw2 = rnd(1) < 0.9;
        bool open2 = isPassable(SouthEast);
        s = line2 && draw2 && open2 ? 10 : 5;
        break;
      }
      case 5: s = rnd(1) > 0.85 ? 9 : 6; break;
      case 6:
        if (enemyRow > 8 && isPassable(NorthEast)) {
          takeStep(NorthEast);
          return endStandardStep();
        }
        s = 7;
        break;
      case 7:
        if (enemyRow < 10 && isPassable(SouthEast)) {
          takeStep(SouthEast);
          return endStandardStep();
        }
        s = 8;
        break;
      case 8:
        if (isPassable(East)) {
          takeStep(East);
          return endStandardStep();
        }
        s = 9;
        break;
      case 9: {
        bool open = isPassable(NorthEast);
        bool draw = rnd(1) > 0.5;
        s = open && draw ? 11 : 10;
        break;
      }
      case 10:
        if (isPassable(SouthEast)) {
          takeStep(SouthEast);
          return endStandardStep();
        }
        s = 11;
        break;
      case 11:
        if (isPassable(NorthEast)) {
          takeStep(NorthEast);
          return endStandardStep();
        }
        s = 12;
        break;
      case 12: {
        bool leans = northWestSum() < southWestSum();
        bool draw = rnd(1) < 0.9;
        if (leans && draw) {
          s = 17;
          break;
        }
        s = rnd(1) < 0.9 ? 16 : 13;
        break;
      }
      case 13:
        if (enemyRow < 10 && isPassable(SouthWest)) {
          takeStep(SouthWest);
          return endStandardStep();
        }
        s = 14;
        break;
      case 14:
        if (enemyRow > 8 && isPassable(NorthWest)) {
          takeStep(NorthWest);
          return endStandardStep();
        }
        s = 15;
        break;
      case 15: s = rnd(1) < 0.5 ? 17 : 16; break;
      case 16:
        if (isPassable(NorthWest)) {
          takeStep(NorthWest);
          return endStandardStep();
        }
        s = 17;
        break;
      case 17:
        if (isPassable(SouthWest)) {
          takeStep(SouthWest);
          return endStandardStep();
        }
        s = 18;
        break;
      default:
        if (isPassable(West)) takeStep(West);
        return endStandardStep();
    }
  }
}

// The ramming check: a ramming step, a pass, or the standard step.
Next rammingCheck() {
  int t = 1;
  for (;;) {
    switch (t) {
      case 1:
        if (isRammable(East)) {
          ramStep(East);
          return endRammingCheck();
        }
        t = 2;
        break;
      case 2:
        if (0.6 * counter(shipsAfloat) < rearSum()) return endRammingCheck();
        t = 3;
        break;
      case 3: {
        if (enemyCol > rammingLine()) {
          t = 4;
          break;
        }
        bool leans = southEastSum() <= northEastSum();
        bool draw = rnd(1) < 0.9;
        t = leans && draw ? 6 : 5;
        break;
      }
      case 4: t = enemyRow > 8 ? 6 : 5; break;
      case 5:
        if (isRammable(SouthEast)) {
          ramStep(SouthEast);
          return endRammingCheck();
        }
        t = 6;
        break;
      case 6:
        if (isRammable(NorthEast)) {
          ramStep(NorthEast);
          return endRammingCheck();
        }
        t = 7;
        break;
      case 7:
        if (enemyRow >= 9 && isRammable(SouthEast)) {
          ramStep(SouthEast);
          return endRammingCheck();
        }
        t = 8;
        break;
      case 8: {
        if (enemyCol > rammingLine() || propulsionBelowOneThird()) return Next::Standard;
        int16_t count = EnemyEquipment[Propulsion].count;
        int base = 10 * (gameType + difficulty);
        bool twoThirds = count < base + 11;
        bool draw = rnd(1) > 0.3;
        if (twoThirds && draw) return endRammingCheck();
        bool above = count > base + 10;
        bool draw2 = rnd(1) > 0.15;
        if (above && draw2) return endRammingCheck();
        t = 9;
        break;
      }
      case 9: {
        bool leans = counter(midEastSouth) + counter(nearEastSouth) < counter(farEastNorth) + counter(nearEastNorth);
        bool draw = rnd(1) < 0.9;
        t = leans && draw ? 11 : 10;
        break;
      }
      case 10:
        if (hasShip(NorthWest)) {
          ramStep(NorthWest);
          return endRammingCheck();
        }
        t = 11;
        break;
      case 11:
        if (hasShip(SouthWest)) {
          ramStep(SouthWest);
          return endRammingCheck();
        }
        t = 12;
        break;
      default:
        if (hasShip(West)) {
          ramStep(West);
          return endRammingCheck();
        }
        return Next::Standard;
    }
  }
}

// The step decision before each step. A swerve sets `entry` to the label of
// the standard step it goes to.
Next stepDecision(int& entry) {
  showEnemyEquipment();
  drawBattleship();
  if (openingDone == 0) {
    enemyMovesLeft = 2;
    openingDone = 1;
    return Next::Standard;
  }
  if (enemyCol == 44 && enemyRow == 9) hqIntact = 0;
  if (enemyMovesLeft < 1) return Next::End;
  bool unarmed = EnemyEquipment[Missile].count < 1 && EnemyEquipment[MainGun].count < 1 &&
                 EnemyEquipment[SecondaryGun].count < 1 && enemyCol < 36;
  bool crippled = propulsionBelowOneThird() && enemyCol < 30;
  if (hqIntact == 0 || unarmed || crippled) return Next::Withdrawal;
  if (enemyCol > rammingLine()) return Next::Ramming;
  if (counter(inReach) > gameType) {
    enemyMovesLeft = 0;
    return Next::End;
  }
  bool full = moveAllowance() == 3;
  {
    bool many = counter(midEastNorth) + counter(nearEastNorth) > 3;
    bool line = 4 * enemyRow - enemyCol > 7;
    bool open = isPassable(NorthEast);
    bool draw = rnd(1) > 0.1;
    if (many && full && line && open && draw) {
      entry = S11;
      return Next::Standard;
    }
  }
  {
    bool many = counter(midEastSouth) + counter(nearEastSouth) > 3;
    bool line = 4 * enemyRow + enemyCol < 65;
    bool open = isPassable(SouthEast);
    bool draw = rnd(1) > 0.1;
    if (many && full && line && open && draw) {
      entry = S10;
      return Next::Standard;
    }
  }
  if (counter(nearWestNorth) + counter(midWestNorth) > 3 && full && 4 * enemyRow - enemyCol > 7 && enemyCol < 18 &&
      isPassable(NorthWest)) {
    entry = S16;
    return Next::Standard;
  }
  if (counter(nearWestSouth) + counter(midWestSouth) > 3 && full && 4 * enemyRow + enemyCol < 65 && enemyCol < 18 &&
      isPassable(SouthWest)) {
    entry = S17;
    return Next::Standard;
  }
  if (enemyCol < 4) return Next::Ramming;
  if (counter(inReachBehind) > gameType + 1 && enemyMovesLeft > 1 && isPassable(West) &&
      Board[enemyCol - 4][enemyRow] > 4) {
    ramStep(West);
    ramStep(West);
    enemyMovesLeft = 0;
    return Next::End;
  }
  return Next::Ramming;
}

// The withdrawal towards the west edge, to the end of the phase.
void withdraw() {
  for (;;) {
    drawBattleship();
    pause(30);
    if (enemyMovesLeft < 1) return;
    if (hqIntact == 0 && enemyCol == 2) return;
    if (isPassable(West)) {
      takeStep(West);
    } else {
      bool draw = rnd(1) > 0.5;
      bool southOpen = isPassable(SouthWest);
      if (!(draw && southOpen) && isPassable(NorthWest)) {
        takeStep(NorthWest);
      } else if (isPassable(SouthWest)) {
        takeStep(SouthWest);
      } else if (isPassable(NorthEast)) {
        takeStep(NorthEast);
      } else if (isPassable(SouthEast)) {
        takeStep(SouthEast);
      } else if (isPassable(East)) {
        takeStep(East);
      }
    }
    if (isRammableElement(Board[enemyCol][enemyRow])) {
      resolveBattleshipArrival();
    } else {
      enemyMovesLeft = static_cast<int16_t>(enemyMovesLeft - 1);
      pause(30);
    }
  }
}

// Ramming: the ship rule of a cruiser, destroyer or carrier.
void ramShip(int slot) {
  UnitSlot& unit = UnitTable[slot];
  bool sinks = unit.damage != DamageNone;
  if (!sinks) {
    sinks = rnd(1) < 0.5;
    if (!sinks) unit.damage = DamagedNew;
  }
  if (sinks) {
    unit.defense = 0;
    Board[unit.col][unit.row] = static_cast<int16_t>(Board[unit.col][unit.row] % 10);
  }
}

}  // namespace

int propulsionThird() { return 5 * (gameType + difficulty) + 5; }

int moveAllowance() {
  int third = propulsionThird();
  return storeInteger(std::floor((EnemyEquipment[Propulsion].count + third - 1) / static_cast<double>(third)));
}

void surveyThreats() {
  int m = enemyMovesLeft;
  int g = mainGunsSeen;
  for (int i = 1; i <= unitCount; ++i) {
    int kind = i % 10;
    if (kind < 5 || kind > 8 || UnitTable[i].defense < 1) continue;
    int col = UnitTable[i].col, row = UnitTable[i].row;
    int dC = enemyCol - col, dR = enemyRow - row;
    int s = std::abs(dC) + std::abs(dR), a = std::abs(dR);
    bool east = col >= enemyCol, north = row <= enemyRow;
    int counterIndex = -1;
    if (s < 2 * m + 5 && a < m + 3) {
      counterIndex = east ? (north ? nearEastNorth : nearEastSouth) : (north ? nearWestNorth : nearWestSouth);
    } else if (s < 13 && a < 7) {
      counterIndex = east ? (north ? midEastNorth : midEastSouth) : (north ? midWestNorth : midWestSouth);
    } else if (enemyCol - 6 < col && col < enemyCol + 8 && row == enemyRow - 7) {
      counterIndex = bandNorth;
    } else if (enemyCol - 6 < col && col < enemyCol + 8 && row == enemyRow + 7) {
      counterIndex = bandSouth;
    } else if (col > enemyCol && row < enemyRow) {
      counterIndex = farEastNorth;
    } else if (col > enemyCol && row > enemyRow) {
      counterIndex = farEastSouth;
    } else if (col < enemyCol && row < enemyRow) {
      counterIndex = farWestNorth;
    } else if (col < enemyCol && row > enemyRow) {
      counterIndex = farWestSouth;
    }
    if (counterIndex >= 0) ++ThreatSurvey[counterIndex];
    ++ThreatSurvey[shipsAfloat];
    if (withinReach(enemyCol - 4, enemyRow, col, row, 2 + g)) ++ThreatSurvey[inReachBehind];
    if (withinReach(enemyCol, enemyRow, col, row, 2 + g)) ++ThreatSurvey[inReach];
  }
}

void resolveBattleshipArrival() {
  if (enemyCol == 44 && enemyRow == 9) {
    hqIntact = 0;
    Board[44][9] = Sea;
  } else {
    for (int i = 1; i <= unitCount; ++i) {
      UnitSlot& unit = UnitTable[i];
      if (unit.defense <= 0 || unit.col != enemyCol || unit.row != enemyRow) continue;
      UnitKind kind = unitKindOf(i);
      if (kind == Submarine && EnemyEquipment[DepthCharge].count < 1) continue;
      int16_t& propulsion = EnemyEquipment[Propulsion].count;
      switch (kind) {
        case Cruiser:
          propulsion = static_cast<int16_t>(propulsion - 2);
          ramShip(i);
          break;
        case Destroyer:
        case Carrier:
          propulsion = static_cast<int16_t>(propulsion - 1);
          ramShip(i);
          break;
        case Fort:
          propulsion = static_cast<int16_t>(propulsion - 1);
          unit.defense = 0;
          Board[unit.col][unit.row] = static_cast<int16_t>(Board[unit.col][unit.row] % 10);
          break;
        case Submarine:
          unit.defense = static_cast<int16_t>(unit.defense - 1);
          unit.attack = unit.defense;
          if (unit.defense < 1) Board[unit.col][unit.row] = static_cast<int16_t>(Board[unit.col][unit.row] % 10);
          break;
      }
      break;
    }
  }
  drawBattleship();
  enemyMovesLeft = static_cast<int16_t>(enemyMovesLeft - 1);
  shortPause();
}

void enemyMovePhase() {
  locate(0, 59, 0);
  setColor(0, 4);
  printText(0, "敵戦艦 移動フェイズ");
  drawBattleship();
  pause(50);
  enemyMovesLeft = static_cast<int16_t>(moveAllowance());
  rammingTries = 0;
  for (int16_t& c : ThreatSurvey) c = 0;
  if (EnemyEquipment[MainGun].count > 0) mainGunsSeen = 1;
  surveyThreats();

  Next next = Next::Decision;
  int entry = S0;
  while (next != Next::End) {
    switch (next) {
      case Next::Decision:
        entry = S0;
        next = stepDecision(entry);
        break;
      case Next::Ramming: next = rammingCheck(); break;
      case Next::Standard:
        next = standardStep(entry);
        entry = S0;
        break;
      case Next::Withdrawal:
        withdraw();
        next = Next::End;
        break;
      case Next::End: break;
    }
  }
}

}  // namespace game
