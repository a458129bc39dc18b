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

// The parts of the standard step, in the order they are tried. Each part
// either takes a step, which ends the standard step, or hands on to a part
// further down the list, never back up: one pass down the list runs them.
// The swerves of the step decision enter at one of the four diagonal steps.
// A part makes its draws whether or not its other terms hold, in the order
// its terms are written: every draw is a console call, and their number and
// order are part of the game.
enum class StandardPart {
  CheckMovesLeft,     // ends the phase when no move is left
  ShortcutOrFunnel,   // rear heavy, west of the funnel line: now and then east; east of it, off row 9: mostly funnel
  EastOrLean,         // east of the funnel line: on row 9 mostly east; failing that, now and then lean
  StepEast,           // step east if open
  LeanEastByThreats,  // lean north-east or south-east as the threat sums and the funnel bounds allow
  FunnelOrToss,       // mostly the funnel steps, now and then the toss between the east diagonals
  FunnelNorthEast,    // from row 9 or south of it, step north-east if open
  FunnelSouthEast,    // from row 9 or north of it, step south-east if open
  FunnelEast,         // step east if open
  TossEastDiagonal,   // north-east if open and a coin says so, else south-east
  StepSouthEast,      // step south-east if open
  StepNorthEast,      // step north-east if open
  LeanWestByThreats,  // mostly towards the west diagonal the threat sums lean to
  FunnelSouthWest,    // from row 9 or north of it, step south-west if open
  FunnelNorthWest,    // from row 9 or south of it, step north-west if open
  TossWestDiagonal,   // a coin between south-west and north-west
  StepNorthWest,      // step north-west if open
  StepSouthWest,      // step south-west if open
  StepWest,           // step west if open, else no step at all
  Done,               // a step was taken, or none can be
};

// The parts of the ramming check, in the order they are tried; as with the
// standard step every part hands on only to a later one.
enum class RammingPart {
  RamEast,                  // ram east if there is a unit to ram
  PassIfRearHeavy,          // pass when more ships are behind than 0.6 of those afloat
  ChooseFirstDiagonal,      // which of south-east and north-east is tried first
  RamSouthEast,             // ram south-east
  RamNorthEast,             // ram north-east
  RamSouthEastUnlessNorth,  // from row 9 or south of it, ram south-east after all
  PassByPropulsion,         // west of the ramming line, with propulsion to spare, mostly pass
  ChooseFirstWestSide,      // whether north-west or south-west is tried first
  RamShipNorthWest,         // ram a ship (not a squadron) north-west
  RamShipSouthWest,         // ram a ship south-west
  RamShipWest,              // ram a ship west
  Tried,                    // a ramming step or a pass: one try spent
  HandOver,                 // on to the standard step; no try spent
};

// The Board element one step away in direction d.
int16_t elementToward(StepDirection d) { return Board[enemyCol + kStepCol[d]][enemyRow + kStepRow[d]]; }

bool isPassable(StepDirection d) { return elementToward(d) > 4; }

bool isRammableElement(int value) { return value > 20 || (value > 10 && EnemyEquipment[DepthCharge].count > 0); }

bool isRammable(StepDirection d) { return isRammableElement(elementToward(d)); }

bool hasShip(StepDirection d) { return elementToward(d) > 20; }

bool onHeadquarters() { return enemyCol == kHeadquartersCol && enemyRow == kHeadquartersRow; }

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

// A step in direction d when `when` holds and the hex there is open; else
// the standard step hands on to `next`.
StandardPart stepIf(bool when, StepDirection d, StandardPart next) {
  if (!when || !isPassable(d)) return next;
  takeStep(d);
  return StandardPart::Done;
}

StandardPart stepOr(StepDirection d, StandardPart next) { return stepIf(true, d, next); }

// West of the funnel line, with the rear heavy, a draw above 0.87 heads
// straight east; east of it and off row 9 a draw below 0.8 funnels. The
// second draw is made only when the first test fails.
StandardPart shortcutOrFunnel() {
  bool west = enemyCol < funnelLine();
  bool rearHeavy = 0.6 * counter(shipsAfloat) < rearSum();
  bool shortcutDraw = rnd(1) > 0.87;
  if (west && rearHeavy && shortcutDraw) return StandardPart::StepEast;
  bool east = enemyCol > funnelLine();
  bool offRowNine = enemyRow != 9;
  bool funnelDraw = rnd(1) < 0.8;
  return east && offRowNine && funnelDraw ? StandardPart::FunnelOrToss : StandardPart::EastOrLean;
}

// East of the funnel line: on row 9 a draw above 0.15 keeps east; failing
// that, a second draw above 0.85 leans instead. Everything else goes east.
StandardPart eastOrLean() {
  bool east = enemyCol > funnelLine();
  bool onRowNine = enemyRow == 9;
  bool eastDraw = rnd(1) > 0.15;
  if (east && onRowNine && eastDraw) return StandardPart::StepEast;
  bool leanDraw = rnd(1) > 0.85;
  return east && leanDraw ? StandardPart::LeanEastByThreats : StandardPart::StepEast;
}

// North-east when the north-east sum is at least the south-east one, a draw
// is below 0.8 and the step stays inside the funnel's north bound; else
// south-east, below 0.9, inside the south bound. The bounds are the sloping
// lines 4 x row - col = 5 and 4 x row + col = 67, crossing on row 9: east of
// the crossing they let only steps towards row 9 through.
StandardPart leanEastByThreats() {
  bool leansNorthEast = southEastSum() <= northEastSum();
  bool northEastDraw = rnd(1) < 0.8;
  bool insideNorthBound = 4 * enemyRow - enemyCol > 5;
  bool northEastOpen = isPassable(NorthEast);
  if (leansNorthEast && northEastDraw && insideNorthBound && northEastOpen) return StandardPart::StepNorthEast;
  bool insideSouthBound = 4 * enemyRow + enemyCol < 67;
  bool southEastDraw = rnd(1) < 0.9;
  bool southEastOpen = isPassable(SouthEast);
  return insideSouthBound && southEastDraw && southEastOpen ? StandardPart::StepSouthEast : StandardPart::FunnelOrToss;
}

StandardPart funnelOrToss() { return rnd(1) > 0.85 ? StandardPart::TossEastDiagonal : StandardPart::FunnelNorthEast; }

StandardPart tossEastDiagonal() {
  bool northEastOpen = isPassable(NorthEast);
  bool northEastDraw = rnd(1) > 0.5;
  return northEastOpen && northEastDraw ? StandardPart::StepNorthEast : StandardPart::StepSouthEast;
}

// South-west when the south-west sum is the larger and a draw is below 0.9;
// else north-west on a second draw below 0.9, else the funnel west.
StandardPart leanWestByThreats() {
  bool leansSouthWest = northWestSum() < southWestSum();
  bool southWestDraw = rnd(1) < 0.9;
  if (leansSouthWest && southWestDraw) return StandardPart::StepSouthWest;
  return rnd(1) < 0.9 ? StandardPart::StepNorthWest : StandardPart::FunnelSouthWest;
}

StandardPart tossWestDiagonal() { return rnd(1) < 0.5 ? StandardPart::StepSouthWest : StandardPart::StepNorthWest; }

// The standard step from part `from`: at most one step, then its end.
Next standardStep(StandardPart from) {
  using enum StandardPart;
  StandardPart at = from;
  if (at == CheckMovesLeft) {
    if (enemyMovesLeft < 1) return Next::End;
    at = ShortcutOrFunnel;
  }
  if (at == ShortcutOrFunnel) at = shortcutOrFunnel();
  if (at == EastOrLean) at = eastOrLean();
  if (at == StepEast) at = stepOr(East, LeanEastByThreats);
  if (at == LeanEastByThreats) at = leanEastByThreats();
  if (at == FunnelOrToss) at = funnelOrToss();
  if (at == FunnelNorthEast) at = stepIf(enemyRow > 8, NorthEast, FunnelSouthEast);
  if (at == FunnelSouthEast) at = stepIf(enemyRow < 10, SouthEast, FunnelEast);
  if (at == FunnelEast) at = stepOr(East, TossEastDiagonal);
  if (at == TossEastDiagonal) at = tossEastDiagonal();
  if (at == StepSouthEast) at = stepOr(SouthEast, StepNorthEast);
  if (at == StepNorthEast) at = stepOr(NorthEast, LeanWestByThreats);
  if (at == LeanWestByThreats) at = leanWestByThreats();
  if (at == FunnelSouthWest) at = stepIf(enemyRow < 10, SouthWest, FunnelNorthWest);
  if (at == FunnelNorthWest) at = stepIf(enemyRow > 8, NorthWest, TossWestDiagonal);
  if (at == TossWestDiagonal) at = tossWestDiagonal();
  if (at == StepNorthWest) at = stepOr(NorthWest, StepSouthWest);
  if (at == StepSouthWest) at = stepOr(SouthWest, StepWest);
  if (at == StepWest) at = stepOr(West, Done);
  return endStandardStep();
}

// A ramming step in direction d when `when` holds; else the check hands on
// to `next`.
RammingPart ramIf(bool when, StepDirection d, RammingPart next) {
  if (!when) return next;
  ramStep(d);
  return RammingPart::Tried;
}

// East of the ramming line the diagonal towards row 9 comes first
// (north-east from row 9 and south of it); west of it, or on it, north-east
// when its sum is at least the south-east one and a draw is below 0.9.
RammingPart chooseFirstDiagonal() {
  if (enemyCol > rammingLine()) return enemyRow > 8 ? RammingPart::RamNorthEast : RammingPart::RamSouthEast;
  bool leansNorthEast = southEastSum() <= northEastSum();
  bool northEastDraw = rnd(1) < 0.9;
  return leansNorthEast && northEastDraw ? RammingPart::RamNorthEast : RammingPart::RamSouthEast;
}

// East of the ramming line, or with at most a third of the propulsion left,
// the standard step follows. Otherwise the check passes above 0.3 with at
// most two thirds left, else above 0.15 with more (a second draw); failing
// both it goes on to the ships west.
RammingPart passByPropulsion() {
  if (enemyCol > rammingLine() || propulsionBelowOneThird()) return RammingPart::HandOver;
  int16_t count = EnemyEquipment[Propulsion].count;
  int base = 10 * (gameType + difficulty);
  bool atMostTwoThirds = count < base + 11;
  bool twoThirdsDraw = rnd(1) > 0.3;
  if (atMostTwoThirds && twoThirdsDraw) return RammingPart::Tried;
  bool aboveTwoThirds = count > base + 10;
  bool aboveTwoThirdsDraw = rnd(1) > 0.15;
  if (aboveTwoThirds && aboveTwoThirdsDraw) return RammingPart::Tried;
  return RammingPart::ChooseFirstWestSide;
}

// South-west first when fewer ships are south-east than north-east (middle
// and near zones south-east against far and near north-east) and a draw is
// below 0.9; else north-west first.
RammingPart chooseFirstWestSide() {
  bool fewerSouthEast = counter(midEastSouth) + counter(nearEastSouth) < counter(farEastNorth) + counter(nearEastNorth);
  bool southWestDraw = rnd(1) < 0.9;
  return fewerSouthEast && southWestDraw ? RammingPart::RamShipSouthWest : RammingPart::RamShipNorthWest;
}

// The ramming check: a ramming step, a pass, or the standard step.
Next rammingCheck() {
  using enum RammingPart;
  RammingPart at = RamEast;
  if (at == RamEast) at = ramIf(isRammable(East), East, PassIfRearHeavy);
  if (at == PassIfRearHeavy) at = 0.6 * counter(shipsAfloat) < rearSum() ? Tried : ChooseFirstDiagonal;
  if (at == ChooseFirstDiagonal) at = chooseFirstDiagonal();
  if (at == RamSouthEast) at = ramIf(isRammable(SouthEast), SouthEast, RamNorthEast);
  if (at == RamNorthEast) at = ramIf(isRammable(NorthEast), NorthEast, RamSouthEastUnlessNorth);
  if (at == RamSouthEastUnlessNorth) at = ramIf(enemyRow >= 9 && isRammable(SouthEast), SouthEast, PassByPropulsion);
  if (at == PassByPropulsion) at = passByPropulsion();
  if (at == ChooseFirstWestSide) at = chooseFirstWestSide();
  if (at == RamShipNorthWest) at = ramIf(hasShip(NorthWest), NorthWest, RamShipSouthWest);
  if (at == RamShipSouthWest) at = ramIf(hasShip(SouthWest), SouthWest, RamShipWest);
  if (at == RamShipWest) at = ramIf(hasShip(West), West, HandOver);
  return at == Tried ? endRammingCheck() : Next::Standard;
}

// The swerve east to side d (north-east or south-east) towards a cluster of
// more than three ships there, in the middle and near zones, with all moves
// left (full), inside the funnel's bound on that side (the sloping lines
// 4 x row - col = 7 and 4 x row + col = 65) and onto an open hex. It draws
// whether or not its other terms hold.
bool swervesEast(StepDirection d, bool full) {
  bool north = d == NorthEast;
  int cluster = north ? counter(midEastNorth) + counter(nearEastNorth) : counter(midEastSouth) + counter(nearEastSouth);
  bool insideBound = north ? 4 * enemyRow - enemyCol > 7 : 4 * enemyRow + enemyCol < 65;
  bool open = isPassable(d);
  bool draw = rnd(1) > 0.1;
  return cluster > 3 && full && insideBound && open && draw;
}

// The step decision before each step: the first check that applies decides.
// A swerve sets `entry` to the part of the standard step it starts with.
Next stepDecision(StandardPart& entry) {
  showEnemyEquipment();
  drawBattleship();
  // The opening phase: two moves, and the first is a standard step.
  if (openingDone == 0) {
    enemyMovesLeft = 2;
    openingDone = 1;
    return Next::Standard;
  }
  // Reached by a standard step, the headquarters falls only here; its Board
  // element is cleared at the end of the attack phase.
  if (onHeadquarters()) hqIntact = 0;
  if (enemyMovesLeft < 1) return Next::End;
  bool unarmed = EnemyEquipment[Missile].count < 1 && EnemyEquipment[MainGun].count < 1 &&
                 EnemyEquipment[SecondaryGun].count < 1 && enemyCol < 36;
  bool crippled = propulsionBelowOneThird() && enemyCol < 30;
  if (hqIntact == 0 || unarmed || crippled) return Next::Withdrawal;
  if (enemyCol > rammingLine()) return Next::Ramming;
  // The hold: too many ships in gun reach keep the battleship where it is.
  if (counter(inReach) > gameType) {
    enemyMovesLeft = 0;
    return Next::End;
  }
  // The swerves towards a cluster of more than three ships, with all moves
  // left: north-east first, then south-east, each with its own draw.
  bool full = moveAllowance() == 3;
  for (StepDirection d : {NorthEast, SouthEast}) {
    if (swervesEast(d, full)) {
      entry = d == NorthEast ? StandardPart::StepNorthEast : StandardPart::StepSouthEast;
      return Next::Standard;
    }
  }
  if (counter(nearWestNorth) + counter(midWestNorth) > 3 && full && 4 * enemyRow - enemyCol > 7 && enemyCol < 18 &&
      isPassable(NorthWest)) {
    entry = StandardPart::StepNorthWest;
    return Next::Standard;
  }
  if (counter(nearWestSouth) + counter(midWestSouth) > 3 && full && 4 * enemyRow + enemyCol < 65 && enemyCol < 18 &&
      isPassable(SouthWest)) {
    entry = StandardPart::StepSouthWest;
    return Next::Standard;
  }
  // Near the west edge the fall-back's test two hexes west would leave the Board.
  if (enemyCol < 4) return Next::Ramming;
  // The fall-back: two ramming steps west from ships in reach of the hex
  // two steps west, when both hexes are open; it spends every move.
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
  // A unit on the fallen headquarters' hex keeps its mark and is rammed below.
  if (onHeadquarters()) {
    hqIntact = 0;
    clearHeadquartersHex();
  }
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
  drawBattleship();
  enemyMovesLeft = static_cast<int16_t>(enemyMovesLeft - 1);
  shortPause();
}

void enemyMovePhase() {
  locate(0, 59, 0);
  setColor(0, TextGreen);
  printText(0, "敵戦艦 移動フェイズ");
  drawBattleship();
  pause(50);
  enemyMovesLeft = static_cast<int16_t>(moveAllowance());
  rammingTries = 0;
  for (int16_t& c : ThreatSurvey) c = 0;
  if (EnemyEquipment[MainGun].count > 0) mainGunsSeen = 1;
  surveyThreats();

  Next next = Next::Decision;
  StandardPart entry = StandardPart::CheckMovesLeft;
  while (next != Next::End) {
    switch (next) {
      case Next::Decision:
        entry = StandardPart::CheckMovesLeft;
        next = stepDecision(entry);
        break;
      case Next::Ramming: next = rammingCheck(); break;
      case Next::Standard:
        next = standardStep(entry);
        entry = StandardPart::CheckMovesLeft;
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
