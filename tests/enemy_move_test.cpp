// Tests of the enemy move routines: the survey, the step rules with their
// swerves, holds and fall-back, ramming by kind, the headquarters and the
// withdrawal, on small prepared boards of open sea.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "game/frames.h"
#include "game/sprites.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

using test::drawsBetween;
using test::seedFor;
using test::stepSeed;

namespace {

struct Hex {
  int c, r;
  friend bool operator==(const Hex&, const Hex&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Hex& h) { return out << "(" << h.c << ", " << h.r << ")"; }
};

using test::above;
using test::any;
using test::atLeast;
using test::below;
using test::Draws;
using test::exactly;

class EnemyMoveTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    test::openSeaBoard();
    gameType = 1;
    difficulty = 0;
    unitCount = 8;
    openingDone = 1;
    EnemyEquipment[Missile].count = 5;
    EnemyEquipment[MainGun].count = 0;
    EnemyEquipment[SecondaryGun].count = 4;
    EnemyEquipment[DepthCharge].count = 4;
    EnemyEquipment[Propulsion].count = 30;
    enemyCol = 2;
    enemyRow = 9;
    for (int16_t& v : ThreatSurvey) v = 0;
    enemyMovesLeft = rammingTries = 0;
  }

  static void surroundWithLand(int c, int r) {
    for (auto [dc, dr] : {std::pair{2, 0}, {-2, 0}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}}) Board[c + dc][r + dr] = Land;
  }

  // Land on the hexes one step from (c, r) in these directions.
  static void wall(Hex at, const std::vector<StepDirection>& sides) {
    for (StepDirection d : sides) Board[at.c + kStepCol[d]][at.r + kStepRow[d]] = Land;
  }

  static void putBattleship(Hex at) {
    enemyCol = static_cast<int16_t>(at.c);
    enemyRow = static_cast<int16_t>(at.r);
  }
  static Hex battleship() { return {enemyCol, enemyRow}; }

  // Whether the battleship left hex h: its erase paints the hex as sea on a
  // layer that nothing else draws on in these tests.
  static bool departed(Hex h) { return layerPixel(10 * h.c + 1, 20 * h.r - 10) == graphicsColor(11); }

  // The hex of the battleship's first step from `start`: the one neighbour it
  // left again, or where it stopped. {0, 0} when the trail is ambiguous.
  static Hex firstStep(Hex start) {
    std::vector<Hex> left;
    for (int d = 0; d < 6; ++d) {
      Hex n{start.c + kStepCol[d], start.r + kStepRow[d]};
      if (departed(n)) left.push_back(n);
    }
    if (left.empty()) return battleship();
    return left.size() == 1 ? left[0] : Hex{0, 0};
  }

  // Land around `to` but for `from` and the hexes of units: the battleship's
  // later steps from `to` can only go back, so firstStep(from) reads the
  // first one without doubt.
  static void cage(Hex to, Hex from) {
    for (int d = 0; d < 6; ++d) {
      Hex n{to.c + kStepCol[d], to.r + kStepRow[d]};
      if (n != from && Board[n.c][n.r] < 10) Board[n.c][n.r] = Land;
    }
  }

  // A phase with one move east of every line: Propulsion 10 of 30 gives one
  // move, and from column 30 on the battleship does not withdraw for it; the
  // ramming check finds nothing and hands over to the standard step.
  void oneStandardStep(Hex start, const std::vector<std::pair<double, double>>& draws) {
    EnemyEquipment[Propulsion].count = 10;
    putBattleship(start);
    run().rndSeed = test::seedForNarrow(draws);
    enemyMovePhase();
  }
};

TEST_F(EnemyMoveTest, MoveAllowanceByThirdsOfTheStartingPropulsion) {
  struct Case {
    int type, difficulty, propulsion, allowance;
  };
  const Case cases[] = {
      {1, 0, 30, 3}, {1, 0, 21, 3}, {1, 0, 20, 2}, {1, 0, 11, 2}, {1, 0, 10, 1},
      {1, 0, 1, 1},  {1, 0, 0, 0},  {1, 0, -1, 0}, {2, 1, 41, 3}, {2, 1, 40, 2},
  };
  for (const Case& c : cases) {
    gameType = static_cast<int16_t>(c.type);
    difficulty = static_cast<int16_t>(c.difficulty);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    EXPECT_EQ(moveAllowance(), c.allowance) << c.type << "+" << c.difficulty << " with " << c.propulsion;
  }
}

TEST_F(EnemyMoveTest, SurveyCountsEachSurfaceShipInTheFirstMatchingZone) {
  constexpr int none = -1;
  struct Case {
    int col, row, moves;
    int counter;
  };
  // The battleship on (20, 9). With m moves the near zone is s < 2m + 5 and
  // a < m + 3 (s the column and row distance summed, a the row distance),
  // the middle zone s < 13 and a < 7, the bands rows 2 and 16 between
  // columns 14 and 28; a ship in the battleship's column or row beyond them
  // counts nowhere. Ties of column count east, ties of row north.
  const Case cases[] = {
      {30, 9, 3, nearEastNorth},
      {29, 10, 3, nearEastSouth},
      {20, 5, 3, nearEastNorth},
      {11, 8, 3, nearWestNorth},
      {13, 12, 3, nearWestSouth},
      {31, 8, 3, midEastNorth},
      {26, 15, 3, midEastSouth},
      {14, 3, 3, midWestNorth},
      {14, 15, 3, midWestSouth},
      {17, 2, 3, bandNorth},
      {27, 16, 3, bandSouth},
      {35, 4, 3, farEastNorth},
      {40, 13, 3, farEastSouth},
      {5, 2, 3, farWestNorth},
      {3, 16, 3, farWestSouth},
      // Bounds of the near zone by moves.
      {21, 4, 3, nearEastNorth},
      {20, 3, 3, midEastNorth},
      {12, 9, 3, nearWestNorth},
      {20, 13, 3, nearEastSouth},
      {28, 9, 2, nearEastNorth},
      {30, 9, 2, midEastNorth},
      {20, 5, 2, nearEastNorth},
      {21, 4, 2, midEastNorth},
      {26, 9, 1, nearEastNorth},
      {28, 9, 1, midEastNorth},
      {21, 6, 1, nearEastNorth},
      {20, 5, 1, midEastNorth},
      // Bounds of the middle zone and of the bands.
      {32, 9, 3, midEastNorth},
      {34, 9, 3, none},
      {8, 9, 3, midWestNorth},
      {6, 9, 3, none},
      {21, 3, 3, midEastNorth},
      {21, 2, 3, bandNorth},
      {19, 16, 3, bandSouth},
      {15, 2, 3, bandNorth},
      {13, 2, 3, farWestNorth},
      {27, 2, 3, bandNorth},
      {29, 2, 3, farEastNorth},
      {15, 16, 3, bandSouth},
      {13, 16, 3, farWestSouth},
      {29, 16, 3, farEastSouth},
      {20, 1, 3, none},
      {20, 17, 3, none},
  };
  for (const Case& c : cases) {
    std::memset(UnitTable, 0, sizeof UnitTable);
    for (int16_t& v : ThreatSurvey) v = 0;
    enemyCol = 20;
    enemyMovesLeft = static_cast<int16_t>(c.moves);
    test::place(7, c.col, c.row, {.marked = false});
    surveyThreats();
    for (int i = 1; i <= 14; ++i) {
      EXPECT_EQ(ThreatSurvey[i], i == c.counter ? 1 : 0)
          << "ship on " << c.col << "," << c.row << " with " << c.moves << " moves, counter " << i;
    }
    EXPECT_EQ(ThreatSurvey[shipsAfloat], 1);
  }
}

TEST_F(EnemyMoveTest, SurveyTakesSurfaceShipsAfloatOnly) {
  gameType = 2;
  unitCount = 18;
  const int slots[] = {4, 5, 8, 9, 10, 14, 15, 18};
  for (int slot : slots) test::place(slot, 34, 3, {.defense = 1, .marked = false});
  UnitTable[15].defense = 0;
  surveyThreats();
  EXPECT_EQ(ThreatSurvey[shipsAfloat], 3);  // slots 5, 8 and 18
  EXPECT_EQ(ThreatSurvey[farEastNorth], 3);
}

// Gun reach: 2 (the secondary guns) until main guns were seen, then 3; from
// the battleship's hex and from the hex two steps west of it.
TEST_F(EnemyMoveTest, SurveyCountsShipsInGunReach) {
  struct Case {
    int seen;
    Hex at;
    int inReachCount, behindCount;
  };
  const Case cases[] = {
      {0, {24, 9}, 1, 0}, {0, {26, 9}, 0, 0},  {0, {21, 11}, 1, 0}, {0, {21, 12}, 0, 0}, {1, {26, 9}, 1, 0},
      {1, {28, 9}, 0, 0}, {1, {21, 12}, 1, 0}, {1, {20, 13}, 0, 0}, {0, {12, 9}, 0, 1},  {0, {10, 9}, 0, 0},
      {0, {16, 7}, 0, 1}, {0, {17, 6}, 0, 0},  {1, {10, 9}, 0, 1},  {1, {8, 9}, 0, 0},   {1, {16, 6}, 0, 1},
      {1, {17, 5}, 0, 0}, {0, {18, 9}, 1, 1},
  };
  for (const Case& c : cases) {
    std::memset(UnitTable, 0, sizeof UnitTable);
    for (int16_t& v : ThreatSurvey) v = 0;
    enemyCol = 20;
    enemyMovesLeft = 3;
    mainGunsSeen = static_cast<int16_t>(c.seen);
    test::place(7, c.at.c, c.at.r, {.marked = false});
    surveyThreats();
    EXPECT_EQ(ThreatSurvey[inReach], c.inReachCount) << c.seen << " " << c.at;
    EXPECT_EQ(ThreatSurvey[inReachBehind], c.behindCount) << c.seen << " " << c.at;
  }
}

// The phase start clears the counters and surveys with the full allowance,
// though the opening then cuts the moves to 2; mainGunsSeen is set by one gun.
TEST_F(EnemyMoveTest, PhaseStartSurvey) {
  for (int16_t& v : ThreatSurvey) v = 7;
  openingDone = 0;
  EnemyEquipment[MainGun].count = 1;
  putBattleship({10, 9});
  test::place(5, 20, 9);  // s = 10: near with 3 moves, middle with 2
  test::place(6, 16, 9);  // three hexes: in reach of the main guns, set before the survey
  enemyMovePhase();
  EXPECT_EQ(mainGunsSeen, 1);
  for (int i = 0; i < 17; ++i) {
    int expected = i == shipsAfloat || i == nearEastNorth ? 2 : i == inReach ? 1 : 0;
    EXPECT_EQ(ThreatSurvey[i], expected) << i;
  }
}

TEST_F(EnemyMoveTest, OpeningPhaseMakesTwoMovesLaterPhasesThree) {
  // With no ships afloat every step from column 2 goes east.
  openingDone = 0;
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 6);
  EXPECT_EQ(openingDone, 1);
  EXPECT_EQ(enemyMovesLeft, 0);

  enemyCol = 2;
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 8);
  EXPECT_EQ(enemyRow, 9);
}

TEST_F(EnemyMoveTest, MainGunsSeenStaysSetAfterTheGunsAreGone) {
  EnemyEquipment[MainGun].count = 2;
  enemyMovePhase();
  EXPECT_EQ(mainGunsSeen, 1);
  EnemyEquipment[MainGun].count = 0;
  enemyMovePhase();
  EXPECT_EQ(mainGunsSeen, 1);

  mainGunsSeen = 0;
  enemyMovePhase();
  EXPECT_EQ(mainGunsSeen, 0);
}

TEST_F(EnemyMoveTest, HoldsWhenMoreThanGameTypeShipsAreInGunReach) {
  for (int ships : {1, 2}) {
    SetUp();
    enemyCol = 10;
    test::place(5, 12, 9);
    if (ships == 2) test::place(7, 9, 10);
    enemyMovePhase();
    if (ships == 2) {
      EXPECT_EQ(enemyCol, 10);
      EXPECT_EQ(enemyRow, 9);
      EXPECT_EQ(enemyMovesLeft, 0);
    } else {
      EXPECT_TRUE(enemyCol != 10 || enemyRow != 9);
    }
  }
}

TEST_F(EnemyMoveTest, SwervesTowardsAClusterOfFourShips) {
  struct Case {
    const char* name;
    int startCol;
    int ships[4][2];
    int dc, dr;
  };
  const Case cases[] = {
      {"north-east", 10, {{18, 9}, {20, 9}, {19, 8}, {17, 6}}, 1, -1},
      {"south-east", 10, {{18, 11}, {20, 11}, {19, 10}, {17, 12}}, 1, 1},
      {"north-west", 12, {{6, 9}, {5, 8}, {4, 9}, {3, 8}}, -1, -1},
      {"south-west", 12, {{6, 11}, {5, 10}, {4, 11}, {3, 12}}, -1, 1},
  };
  // Six draws above 0.1: the random terms of the east swerves pass.
  std::uint32_t seed = seedFor(std::vector<std::pair<double, double>>(6, {0.1001, 1.0}));
  for (const Case& c : cases) {
    SetUp();
    enemyCol = static_cast<int16_t>(c.startCol);
    for (int i = 0; i < 4; ++i) test::place(5 + i, c.ships[i][0], c.ships[i][1]);
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(enemyCol, c.startCol + 3 * c.dc) << c.name;
    EXPECT_EQ(enemyRow, 9 + 3 * c.dr) << c.name;
  }
}

TEST_F(EnemyMoveTest, NoSwerveWithoutFullPropulsion) {
  // Two moves only: the cluster north-east is ignored and both steps go east.
  EnemyEquipment[Propulsion].count = 20;
  enemyCol = 10;
  int ships[4][2] = {{18, 9}, {20, 9}, {19, 8}, {17, 6}};
  for (int i = 0; i < 4; ++i) test::place(5 + i, ships[i][0], ships[i][1]);
  run().rndSeed = seedFor(std::vector<std::pair<double, double>>(6, {0.1001, 1.0}));
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 14);
  EXPECT_EQ(enemyRow, 9);
}

TEST_F(EnemyMoveTest, FallsBackTwoHexesFromShipsInReachBehind) {
  enemyCol = 12;
  test::place(5, 7, 8);
  test::place(6, 6, 9);
  test::place(7, 7, 10);
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 8);
  EXPECT_EQ(enemyRow, 9);
  EXPECT_EQ(enemyMovesLeft, 0);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 30);

  // Two ships behind are not enough for game type 1.
  SetUp();
  enemyCol = 12;
  test::place(5, 7, 8);
  test::place(6, 6, 9);
  enemyMovePhase();
  EXPECT_GE(enemyCol, 12);
}

TEST_F(EnemyMoveTest, RandomTermsDrawEvenWhenAnotherTermFails) {
  // Fall-back: the north-east and south-east swerves each draw although no
  // cluster is east, with full propulsion and with two moves alike; nothing
  // else draws.
  for (int propulsion : {30, 20}) {
    SetUp();
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(propulsion);
    enemyCol = 12;
    test::place(5, 7, 8);
    test::place(6, 6, 9);
    test::place(7, 7, 10);
    std::uint32_t before = run().rndSeed;
    enemyMovePhase();
    EXPECT_EQ(enemyCol, 8) << propulsion;
    EXPECT_EQ(drawsBetween(before, run().rndSeed), 2) << propulsion;
  }

  // Opening standard step from column 2: ShortcutOrFunnel and EastOrLean draw
  // twice each though their other terms fail; then two ships in gun reach hold
  // the battleship.
  SetUp();
  openingDone = 0;
  test::place(5, 4, 9);
  test::place(6, 3, 8);
  std::uint32_t before = run().rndSeed;
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 4);
  EXPECT_EQ(enemyRow, 9);
  EXPECT_EQ(drawsBetween(before, run().rndSeed), 4);
}

TEST_F(EnemyMoveTest, RammingCostsAndResultsByKind) {
  struct Case {
    const char* name;
    int slot, defense;
    int16_t damage;
    int depthCharges, propulsion;
    double drawLow, drawHigh;  // the one draw of an undamaged ship
    int propulsionAfter, defenseAfter;
    int16_t damageAfter;
    int boardAfter;
  };
  const Case cases[] = {
      {"damaged cruiser", 7, 3, DamagedOld, 4, 1, 0, 1, -1, 0, DamagedOld, 5},
      {"cruiser sunk below 0.5", 7, 3, DamageNone, 4, 30, 0.49, 0.5, 28, 0, DamageNone, 5},
      {"cruiser damaged at 0.5", 7, 3, DamageNone, 4, 30, 0.5, 0.5 + 1.0 / 8388608, 28, 3, DamagedNew, 25},
      {"destroyer sunk", 5, 2, DamageNone, 4, 30, 0, 0.5, 29, 0, DamageNone, 5},
      {"carrier of slot 18 damaged", 18, 2, DamageNone, 4, 30, 0.5, 1, 29, 2, DamagedNew, 25},
      {"damaged destroyer", 5, 2, DamagedNew, 4, 30, 0, 1, 29, 0, DamagedNew, 5},
      {"damaged carrier", 6, 2, DamagedNew, 4, 30, 0, 1, 29, 0, DamagedNew, 5},
      {"fort", 9, 1, DamageNone, 4, 30, 0, 1, 29, 0, DamageNone, 5},
      {"squadron of three", 1, 3, DamageNone, 4, 30, 0, 1, 30, 2, DamageNone, 15},
      {"squadron of one", 2, 1, DamageNone, 1, 30, 0, 1, 30, 0, DamageNone, 5},
      {"squadron without depth charges", 3, 3, DamageNone, 0, 30, 0, 1, 30, 3, DamageNone, 15},
  };
  for (const Case& c : cases) {
    SetUp();
    gameType = 2;
    unitCount = 18;
    enemyCol = 20;
    enemyMovesLeft = 3;
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(c.depthCharges);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    test::place(c.slot, 20, 9, {.attack = c.defense, .defense = c.defense, .damage = c.damage});
    std::uint32_t seed = test::seedForNarrow({{c.drawLow, c.drawHigh}});
    run().rndSeed = seed;
    resolveBattleshipArrival();
    const UnitSlot& unit = UnitTable[c.slot];
    bool drawn = c.damage == DamageNone &&
                 (unitKindOf(c.slot) == Cruiser || unitKindOf(c.slot) == Destroyer || unitKindOf(c.slot) == Carrier);
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), drawn ? 1 : 0) << c.name;
    if (unitKindOf(c.slot) != Submarine) {
      EXPECT_EQ(unit.attack, c.defense) << c.name;  // attack keeps its value
    }
    EXPECT_EQ(EnemyEquipment[Propulsion].count, c.propulsionAfter) << c.name;
    EXPECT_EQ(unit.defense, c.defenseAfter) << c.name;
    if (unitKindOf(c.slot) == Submarine) {
      EXPECT_EQ(unit.attack, c.defenseAfter) << c.name;
    }
    EXPECT_EQ(unit.damage, c.damageAfter) << c.name;
    EXPECT_EQ(Board[20][9], c.boardAfter) << c.name;
    EXPECT_EQ(enemyMovesLeft, 2) << c.name;
  }
}

TEST_F(EnemyMoveTest, RamsTheFirstUnitAfloatOnTheHex) {
  // A sunk unit and, without depth charges, a squadron are passed over.
  EnemyEquipment[DepthCharge].count = 0;
  test::place(1, 20, 9);
  test::place(5, 20, 9, {.defense = 0});
  test::place(7, 20, 9, {.damage = DamagedOld});
  enemyCol = 20;
  resolveBattleshipArrival();
  EXPECT_EQ(UnitTable[1].defense, 3);
  EXPECT_EQ(UnitTable[7].defense, 0);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 28);
}

TEST_F(EnemyMoveTest, RamsOnlyTheFirstUnitOnTheHex) {
  test::place(5, 20, 9, {.attack = 2, .defense = 2, .damage = DamagedOld});
  UnitTable[7] = UnitTable[5];
  enemyCol = 20;
  resolveBattleshipArrival();
  EXPECT_EQ(UnitTable[5].defense, 0);
  EXPECT_EQ(UnitTable[7].defense, 2);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 29);
}

TEST_F(EnemyMoveTest, HeadquartersFallsToARamAtOnceOrToAFreeStepAtTheNextDecision) {
  // With depth charges the headquarters is rammed: the hex is cleared at once,
  // and the battleship withdraws with the moves left.
  enemyCol = 42;
  enemyMovePhase();
  EXPECT_EQ(hqIntact, 0);
  EXPECT_EQ(Board[44][9], Sea);
  EXPECT_EQ(enemyCol, 40);

  // Without them the standard step sails onto it; the next decision destroys it
  // and leaves the Board to the attack phase. The third draw, EastOrLean's
  // first, must exceed 0.15 for the step east.
  SetUp();
  EnemyEquipment[DepthCharge].count = 0;
  enemyCol = 42;
  run().rndSeed = seedFor({{0, 1}, {0, 1}, {0.16, 1}});
  enemyMovePhase();
  EXPECT_EQ(hqIntact, 0);
  EXPECT_EQ(Board[44][9], Sea + 10);
  EXPECT_LT(enemyCol, 44);

  // The ram of the headquarters is the phase's second ramming try (the first
  // sank a cruiser), so a standard step follows with no decision between:
  // the headquarters has fallen all the same, and the battleship steps off.
  SetUp();
  enemyCol = 40;
  test::place(7, 42, 9, {.damage = DamagedOld});
  enemyMovePhase();
  EXPECT_EQ(UnitTable[7].defense, 0);
  EXPECT_EQ(hqIntact, 0);
  EXPECT_EQ(Board[44][9], Sea);
  EXPECT_NE(battleship(), (Hex{44, 9}));
  EXPECT_EQ(enemyMovesLeft, 0);
}

TEST_F(EnemyMoveTest, WithdrawalStopsAtColumnTwoOnceTheHeadquartersIsGone) {
  hqIntact = 0;
  Board[44][9] = Sea;
  enemyCol = 4;
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 2);
  EXPECT_EQ(enemyRow, 9);
  EXPECT_EQ(enemyMovesLeft, 2);
}

TEST_F(EnemyMoveTest, WithdrawalWhenUnarmedOrCrippled) {
  struct Case {
    int missiles, mainGuns, secondaryGuns, difficulty, propulsion;
    Hex at;
    bool withdraws;
  };
  const Case cases[] = {
      // Without missiles and guns, west of column 36.
      {0, 0, 0, 0, 30, {35, 10}, true},
      {0, 0, 0, 0, 30, {36, 9}, false},
      {1, 0, 0, 0, 30, {35, 10}, false},
      {0, 1, 0, 0, 30, {35, 10}, false},
      {0, 0, 1, 0, 30, {35, 10}, false},
      // At most a third of the propulsion, 5 x (type + difficulty) + 5, west of column 30.
      {5, 0, 4, 0, 10, {29, 10}, true},
      {5, 0, 4, 0, 11, {29, 10}, false},
      {5, 0, 4, 0, 10, {30, 9}, false},
      {5, 0, 4, 1, 15, {29, 10}, true},
      {5, 0, 4, 1, 16, {29, 10}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[Missile].count = static_cast<int16_t>(c.missiles);
    EnemyEquipment[MainGun].count = static_cast<int16_t>(c.mainGuns);
    EnemyEquipment[SecondaryGun].count = static_cast<int16_t>(c.secondaryGuns);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    difficulty = static_cast<int16_t>(c.difficulty);
    putBattleship(c.at);
    enemyMovePhase();
    EXPECT_EQ(enemyCol < c.at.c, c.withdraws) << c.missiles << " " << c.mainGuns << " " << c.secondaryGuns << " "
                                              << c.difficulty << " " << c.propulsion << " " << c.at;
  }

  // Once the headquarters is gone the battleship withdraws from anywhere.
  SetUp();
  hqIntact = 0;
  Board[44][9] = Sea;
  putBattleship({40, 9});
  enemyMovePhase();
  EXPECT_EQ(battleship(), (Hex{34, 9}));
}

// The withdrawal's order of directions, one move: west without a draw, else
// one draw between south-west and north-west, then the east side.
TEST_F(EnemyMoveTest, WithdrawalStepOrder) {
  struct Case {
    std::vector<StepDirection> land;
    Draws draws;
    Hex to;
  };
  const Case cases[] = {
      {{}, {}, {18, 9}},
      {{West}, {above(0.5)}, {19, 10}},
      {{West}, {exactly(0.5)}, {19, 8}},
      {{West, SouthWest}, {above(0.5)}, {19, 8}},
      {{West, NorthWest}, {below(0.5)}, {19, 10}},
      {{West, NorthWest, SouthWest}, {any}, {21, 8}},
      {{West, NorthWest, SouthWest, NorthEast}, {any}, {21, 10}},
      {{West, NorthWest, SouthWest, NorthEast, SouthEast}, {any}, {22, 9}},
      {{West, NorthWest, SouthWest, NorthEast, SouthEast, East}, {any}, {20, 9}},
  };
  for (const Case& c : cases) {
    SetUp();
    hqIntact = 0;
    Board[44][9] = Sea;
    EnemyEquipment[Propulsion].count = 10;
    putBattleship({20, 9});
    wall({20, 9}, c.land);
    std::uint32_t seed = c.draws.empty() ? 1 : test::seedForNarrow(c.draws);
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(battleship(), c.to) << c.land.size();
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), static_cast<int>(c.draws.size())) << c.land.size();
    EXPECT_EQ(enemyMovesLeft, 0) << c.land.size();
  }
}

// A withdrawal step onto a unit it may ram resolves the arrival, which
// spends the move; onto a squadron without depth charges it only moves.
TEST_F(EnemyMoveTest, WithdrawalStepOntoAUnit) {
  for (int charges : {0, 1}) {
    SetUp();
    hqIntact = 0;
    Board[44][9] = Sea;
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(charges);
    EnemyEquipment[Propulsion].count = 20;
    putBattleship({20, 9});
    test::place(1, 18, 9);
    test::place(5, 16, 9, {.damage = DamagedOld});
    enemyMovePhase();
    EXPECT_EQ(battleship(), (Hex{16, 9})) << charges;
    EXPECT_EQ(UnitTable[1].defense, 3 - charges) << charges;
    EXPECT_EQ(UnitTable[5].defense, 0) << charges;
    EXPECT_EQ(EnemyEquipment[Propulsion].count, 19) << charges;
  }

  // Without missiles and guns but with the headquarters standing, column 2 is
  // no stop: the battleship turns north-east off the edge.
  SetUp();
  EnemyEquipment[Missile].count = 0;
  EnemyEquipment[SecondaryGun].count = 0;
  putBattleship({2, 9});
  enemyMovePhase();
  EXPECT_EQ(firstStep({2, 9}), (Hex{3, 8}));
}

// The step decision: east of column 2 x (12 - gameType), the ramming line, the
// ramming check comes before the hold.
TEST_F(EnemyMoveTest, HoldOnlyUpToTheRammingLine) {
  struct Case {
    Hex at;
    Hex to;
  };
  for (const Case& c : {Case{{22, 9}, {22, 9}}, Case{{23, 8}, {25, 8}}}) {
    SetUp();
    putBattleship(c.at);
    test::place(5, c.at.c + 2, c.at.r - 2);
    test::place(6, c.at.c + 2, c.at.r + 2);
    cage(c.to, c.at);
    enemyMovePhase();
    EXPECT_EQ(firstStep(c.at), c.to) << c.at;
  }
}

// The step decision's fall-back needs more than gameType + 1 ships in gun reach
// of the hex two steps west, two moves, and both hexes west passable; its steps
// are ramming steps.
TEST_F(EnemyMoveTest, FallBackConditions) {
  auto shipsBehind = [] {
    test::place(5, 7, 8);
    test::place(6, 6, 9);
    test::place(7, 7, 10);
  };
  // Land two hexes west: no fall-back in the first decision. The ramming
  // check goes on (below 0.15) to the standard step east; from there the
  // battleship falls back in the next decision.
  putBattleship({12, 9});
  shipsBehind();
  Board[8][9] = Land;
  run().rndSeed = seedFor({any, any, any, any, below(0.15)});
  enemyMovePhase();
  EXPECT_EQ(firstStep({12, 9}), (Hex{14, 9}));
  EXPECT_EQ(battleship(), (Hex{10, 9}));

  // Land one hex west: no fall-back.
  SetUp();
  putBattleship({12, 9});
  shipsBehind();
  Board[10][9] = Land;
  run().rndSeed = seedFor({any, any, any, any, below(0.15)});
  enemyMovePhase();
  EXPECT_EQ(firstStep({12, 9}), (Hex{14, 9}));

  // The opening's second decision has one move left: no fall-back.
  SetUp();
  openingDone = 0;
  putBattleship({12, 9});
  shipsBehind();
  enemyMovePhase();
  EXPECT_EQ(battleship(), (Hex{16, 9}));

  // A squadron on the hex west is rammed on the way back.
  SetUp();
  putBattleship({12, 9});
  shipsBehind();
  test::place(1, 10, 9);
  enemyMovePhase();
  EXPECT_EQ(battleship(), (Hex{8, 9}));
  EXPECT_EQ(UnitTable[1].defense, 2);
  EXPECT_EQ(enemyMovesLeft, 0);
}

// Once the headquarters has fallen a unit of the player may stand on its
// hex, marked as on any other: a withdrawal step onto it rams the unit by
// the ordinary rule and leaves the hex the unit's mark while it stays
// afloat. A battleship that took the standing headquarters by a free step
// and cannot leave its hex clears the headquarters' digit there.
TEST_F(EnemyMoveTest, AWithdrawalOntoTheFallenHeadquartersHexRamsTheUnitThere) {
  struct Case {
    const char* name;
    int slot, defense;  // the unit on (44, 9), slot 0 for none
    int16_t damage;
    int depthCharges;
    Draws draws;
    int propulsionAfter, defenseAfter;
    int16_t damageAfter;
    int boardAfter;
  };
  const Case cases[] = {
      {"cruiser damaged", 7, 3, DamageNone, 4, {atLeast(0.5)}, 8, 3, DamagedNew, Sea + 20},
      {"cruiser sunk", 7, 3, DamageNone, 4, {below(0.5)}, 8, 0, DamageNone, Sea},
      {"damaged destroyer sunk", 5, 2, DamagedOld, 4, {}, 9, 0, DamagedOld, Sea},
      {"squadron of three", 1, 3, DamageNone, 4, {}, 10, 2, DamageNone, Sea + 10},
      {"squadron of one", 2, 1, DamageNone, 4, {}, 10, 0, DamageNone, Sea},
      {"squadron without depth charges", 3, 3, DamageNone, 0, {}, 10, 3, DamageNone, Sea + 10},
      {"the headquarters' digit alone", 0, 0, DamageNone, 4, {any}, 10, 0, DamageNone, Sea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    hqIntact = 0;
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(c.depthCharges);
    EnemyEquipment[Propulsion].count = 10;  // one move
    if (c.slot) {
      Board[44][9] = Sea;
      test::place(c.slot, 44, 9, {.attack = c.defense, .defense = c.defense, .damage = c.damage});
      Board[46][9] = Sea;
      putBattleship({46, 9});  // west of it lies the headquarters' hex
    } else {
      putBattleship({44, 9});
      surroundWithLand(44, 9);
    }
    std::uint32_t seed = c.draws.empty() ? 1 : test::seedForNarrow(c.draws);
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(battleship(), (Hex{44, 9}));
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), static_cast<int>(c.draws.size()));
    EXPECT_EQ(EnemyEquipment[Propulsion].count, c.propulsionAfter);
    if (c.slot) {
      EXPECT_EQ(UnitTable[c.slot].defense, c.defenseAfter);
      EXPECT_EQ(UnitTable[c.slot].damage, c.damageAfter);
    }
    EXPECT_EQ(Board[44][9], c.boardAfter);
    EXPECT_EQ(hqIntact, 0);
    EXPECT_EQ(enemyMovesLeft, 0);
  }
}

TEST_F(EnemyMoveTest, WithdrawalRamsAgainAUnitItCannotLeave) {
  hqIntact = 0;
  Board[44][9] = Sea;
  enemyCol = 20;
  surroundWithLand(20, 9);
  test::place(1, 20, 9);
  std::uint32_t before = run().rndSeed;
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 20);
  EXPECT_EQ(UnitTable[1].defense, 0);
  EXPECT_EQ(Board[20][9], Sea);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 30);
  EXPECT_EQ(enemyMovesLeft, 0);
  // One draw per attempted step, by the choice between south-west and north-west.
  EXPECT_EQ(drawsBetween(before, run().rndSeed), 3);
}

TEST_F(EnemyMoveTest, StandardStepSpendsAMoveWithoutAPassableNeighbour) {
  enemyCol = 10;
  surroundWithLand(10, 9);
  enemyMovePhase();
  EXPECT_EQ(enemyCol, 10);
  EXPECT_EQ(enemyRow, 9);
  EXPECT_EQ(enemyMovesLeft, 0);
}

}  // namespace

namespace {

// The standard step, one move east of column 30 (the ramming check there hands
// over at once and draws nothing). The draws are steered, in the order the rule
// makes them, to either side of each odds value; the walls force the step down
// to its later parts.
TEST_F(EnemyMoveTest, StandardStepRowBoundsAndOdds) {
  const std::vector<StepDirection> east = {East, NorthEast, SouthEast};
  struct Case {
    const char* name;
    Hex start;
    std::vector<StepDirection> land;
    bool shipFarEastNorth;  // a cruiser far north-east: south-east and south-west sums 1
    Draws draws;
    Hex to;
  };
  // On row 9, east of every line: ShortcutOrFunnel (2 draws), EastOrLean above
  // 0.15 to StepEast, which is blocked, LeanEastByThreats (2), FunnelOrToss
  // (1), TossEastDiagonal (1); the next draw is LeanWestByThreats' first.
  const Draws walled = {any, any, {0.2, 1}, any, any, any, any};
  auto then = [](Draws head, std::initializer_list<std::pair<double, double>> tail) {
    head.insert(head.end(), tail);
    return head;
  };
  const Case cases[] = {
      {"off row 9, ShortcutOrFunnel below 0.8: FunnelNorthEast",
       {31, 10},
       {},
       false,
       {any, below(0.8), below(0.85)},
       {32, 9}},
      {"off row 9, ShortcutOrFunnel at 0.8: EastOrLean, east",
       {31, 10},
       {},
       false,
       {any, atLeast(0.8), any, below(0.85)},
       {33, 10}},
      {"FunnelOrToss above 0.85: TossEastDiagonal below 0.5, south-east",
       {31, 10},
       {},
       false,
       {any, {0, 0.8}, above(0.85), {0, 0.5}},
       {32, 11}},
      {"FunnelOrToss not above 0.85: FunnelNorthEast",
       {31, 10},
       {},
       false,
       {any, {0, 0.8}, below(0.85), {0, 0.5}},
       {32, 9}},
      {"TossEastDiagonal above 0.5: north-east", {31, 10}, {}, false, {any, {0, 0.8}, {0.9, 1}, above(0.5)}, {32, 9}},
      {"TossEastDiagonal at 0.5: south-east", {31, 10}, {}, false, {any, {0, 0.8}, {0.9, 1}, exactly(0.5)}, {32, 11}},
      {"StepSouthEast blocked: StepNorthEast",
       {31, 10},
       {SouthEast},
       false,
       {any, {0, 0.8}, {0.9, 1}, {0, 0.5}},
       {32, 9}},
      {"row 9, EastOrLean above 0.15: east",
       {32, 9},
       {},
       false,
       {any, any, above(0.15), {0.9, 1}, any, any, {0, 0.85}},
       {34, 9}},
      {"row 9, EastOrLean not above 0.15: LeanEastByThreats, FunnelNorthEast on row 9",
       {32, 9},
       {},
       false,
       {any, any, below(0.15), {0.9, 1}, any, any, {0, 0.85}},
       {33, 8}},
      {"EastOrLean second draw above 0.85: LeanEastByThreats",
       {32, 9},
       {},
       false,
       {any, any, {0, 0.1}, above(0.85), any, any, {0, 0.85}},
       {33, 8}},
      {"EastOrLean second draw not above 0.85: east",
       {32, 9},
       {},
       false,
       {any, any, {0, 0.1}, below(0.85), any, any, {0, 0.85}},
       {34, 9}},
      {"LeanEastByThreats below 0.8 on the line 4r - c = 6: north-east",
       {30, 9},
       {East},
       false,
       {any, any, {0.2, 1}, below(0.8)},
       {31, 8}},
      {"LeanEastByThreats at 0.8, below 0.9 on the line 4r + c = 66: south-east",
       {30, 9},
       {East},
       false,
       {any, any, {0.2, 1}, atLeast(0.8), below(0.9)},
       {31, 10}},
      {"LeanEastByThreats at 0.8 and at 0.9: FunnelOrToss, FunnelNorthEast",
       {30, 9},
       {East},
       false,
       {any, any, {0.2, 1}, atLeast(0.8), atLeast(0.9), {0, 0.85}},
       {31, 8}},
      {"LeanEastByThreats, north-east not on 4r - c = 5: FunnelOrToss, TossEastDiagonal, StepSouthEast",
       {35, 10},
       {East},
       false,
       {any, {0.8, 1}, any, {0, 0.85}, {0, 0.8}, any, {0.9, 1}, {0, 0.5}},
       {36, 11}},
      {"LeanEastByThreats, south-east not on 4r + c = 67: FunnelOrToss, TossEastDiagonal, StepNorthEast",
       {35, 8},
       {East},
       false,
       {any, {0.8, 1}, any, {0, 0.85}, any, {0, 0.9}, {0.9, 1}, {0.51, 1}},
       {36, 7}},
      {"LeanEastByThreats leaning south-east: no north-east step",
       {30, 9},
       {East},
       true,
       {any, any, {0.2, 1}, {0, 0.8}, {0, 0.9}},
       {31, 10}},
      {"FunnelNorthEast on row 8: FunnelSouthEast", {31, 8}, {}, false, {any, {0, 0.8}, {0, 0.85}}, {32, 9}},
      {"FunnelSouthEast on row 10: FunnelEast", {31, 10}, {NorthEast}, false, {any, {0, 0.8}, {0, 0.85}}, {33, 10}},
      {"FunnelSouthEast on row 9: south-east",
       {32, 9},
       {NorthEast},
       false,
       {any, any, {0, 0.1}, {0.9, 1}, any, any, {0, 0.85}},
       {33, 10}},
      {"LeanWestByThreats, second draw below 0.9: StepNorthWest",
       {32, 9},
       east,
       false,
       then(walled, {any, below(0.9)}),
       {31, 8}},
      {"LeanWestByThreats, second draw at 0.9: FunnelSouthWest on row 9",
       {32, 9},
       east,
       false,
       then(walled, {any, atLeast(0.9)}),
       {31, 10}},
      {"LeanWestByThreats leaning south-west, below 0.9: StepSouthWest",
       {32, 9},
       east,
       true,
       then(walled, {below(0.9)}),
       {31, 10}},
      {"LeanWestByThreats leaning south-west, at 0.9: StepNorthWest",
       {32, 9},
       east,
       true,
       then(walled, {atLeast(0.9), below(0.9)}),
       {31, 8}},
      {"FunnelSouthWest on row 10: FunnelNorthWest",
       {31, 10},
       east,
       false,
       {any, {0, 0.8}, any, any, any, {0.9, 1}},
       {30, 9}},
      {"FunnelNorthWest on row 8: TossWestDiagonal below 0.5, StepSouthWest blocked, west",
       {31, 8},
       {East, NorthEast, SouthEast, SouthWest},
       false,
       {any, {0, 0.8}, any, any, any, {0.9, 1}, below(0.5)},
       {29, 8}},
      {"TossWestDiagonal at 0.5: StepNorthWest",
       {31, 8},
       {East, NorthEast, SouthEast, SouthWest},
       false,
       {any, {0, 0.8}, any, any, any, {0.9, 1}, exactly(0.5)},
       {30, 7}},
      {"FunnelNorthWest blocked on row 10: TossWestDiagonal below 0.5, StepSouthWest",
       {31, 10},
       {East, NorthEast, SouthEast, NorthWest},
       false,
       {any, {0, 0.8}, any, any, any, {0.9, 1}, below(0.5)},
       {30, 11}},
      {"FunnelNorthWest on row 9: north-west",
       {32, 9},
       {East, NorthEast, SouthEast, SouthWest},
       false,
       then(walled, {any, {0.9, 1}, {0, 0.5}}),
       {31, 8}},
      {"StepNorthWest blocked: StepSouthWest",
       {32, 9},
       {East, NorthEast, SouthEast, NorthWest},
       false,
       then(walled, {any, {0, 0.9}}),
       {31, 10}},
      {"only west open: StepWest",
       {32, 9},
       {East, NorthEast, SouthEast, NorthWest, SouthWest},
       false,
       then(walled, {any, {0, 0.9}}),
       {30, 9}},
      {"nothing open: no step",
       {32, 9},
       {East, NorthEast, SouthEast, NorthWest, SouthWest, West},
       false,
       then(walled, {any, any}),
       {32, 9}},
  };
  for (const Case& c : cases) {
    SetUp();
    wall(c.start, c.land);
    if (c.shipFarEastNorth) test::place(7, 43, 2);
    oneStandardStep(c.start, c.draws);
    EXPECT_EQ(battleship(), c.to) << c.name;
    EXPECT_EQ(enemyMovesLeft, 0) << c.name;
  }
}

// East of column 24 (game type 1) the standard step funnels towards row 9;
// on column 24 itself it still goes east. Two moves; the first is read.
TEST_F(EnemyMoveTest, FunnelLineOfTheStandardStep) {
  struct Case {
    Hex start;
    Draws draws;
    Hex to;
  };
  const Draws offRow = {any, {0, 0.8}, {0, 0.85}, {0, 0.85}};
  const Draws onRow = {any, any, {0, 0.15}, {0.86, 1}, {0, 0.8}};
  const Case cases[] = {
      {{24, 7}, offRow, {26, 7}},
      {{25, 8}, offRow, {26, 9}},
      {{24, 9}, onRow, {26, 9}},
      {{26, 9}, onRow, {27, 8}},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[Propulsion].count = 20;
    putBattleship(c.start);
    run().rndSeed = seedFor(c.draws);
    enemyMovePhase();
    EXPECT_EQ(firstStep(c.start), c.to) << c.start;
  }
}

// A cluster of four ships (near and middle zone together) turns the
// battleship towards it while it has all its moves; each bound from both
// sides. Without a swerve the step decision goes on to the ramming check,
// whose draws are steered on to the standard step east; a case that swerves
// steers them the same way, so that a swerve missed shows as that step east
// and not as a swerve in a later decision.
TEST_F(EnemyMoveTest, SwerveBoundsAndOdds) {
  using Offsets = std::vector<std::pair<int, int>>;
  const Offsets northEast = {{8, 0}, {9, -1}, {11, -1}, {12, 0}};
  const Offsets southEast = {{7, 1}, {8, 2}, {10, 2}, {11, 1}};
  const Offsets northWest = {{-6, 0}, {-5, -1}, {-10, -2}, {-9, -3}};
  const Offsets southWest = {{-6, 2}, {-5, 1}, {-10, 2}, {-9, 3}};
  auto three = [](const Offsets& four) { return Offsets(four.begin(), four.end() - 1); };
  const Offsets threeNorthEast = three(northEast);
  // The north-east and south-east swerves draw, then the ramming check's
  // ChooseFirstDiagonal and PassByPropulsion; below 0.15 the check goes on to
  // the standard step.
  const Draws onEast = {any, any, any, any, below(0.15)};
  struct Case {
    const char* name;
    Hex start;
    Offsets ships;
    int propulsion;
    bool blocked;  // land where the swerve would go
    Draws draws;
    Hex to;
    // Land around `to` but for the start: the later steps go back and forth
    // and leave no other trail next to the start.
    bool cage = false;
  };
  const Case cases[] = {
      {"north-east above 0.1", {12, 5}, northEast, 30, false, {above(0.1), any, any, any, below(0.15)}, {13, 4}},
      {"north-east with 21 of 30", {12, 5}, northEast, 21, false, {above(0.1), any, any, any, below(0.15)}, {13, 4}},
      {"north-east below 0.1", {12, 5}, northEast, 30, false, {below(0.1), any, any, any, below(0.15)}, {14, 5}},
      {"north-east on 4r - c = 7", {17, 6}, northEast, 30, false, {above(0.1), any, any, any, below(0.15)}, {19, 6}},
      {"north-east, three ships",
       {12, 5},
       threeNorthEast,
       30,
       false,
       {above(0.1), any, any, any, below(0.15)},
       {14, 5}},
      {"north-east with 20 of 30", {12, 5}, northEast, 20, false, {above(0.1), any, any, below(0.3), any}, {14, 5}},
      {"north-east blocked", {12, 5}, northEast, 30, true, {above(0.1), any, any, any, below(0.15)}, {14, 5}},
      {"south-east above 0.1 on 4r + c = 64",
       {12, 13},
       southEast,
       30,
       false,
       {any, above(0.1), any, any, below(0.15)},
       {13, 14}},
      {"south-east below 0.1", {12, 13}, southEast, 30, false, {any, below(0.1), any, any, below(0.15)}, {14, 13}},
      {"south-east on 4r + c = 65", {17, 12}, southEast, 30, false, {any, above(0.1), any, any, below(0.15)}, {19, 12}},
      {"south-east with 20 of 30", {12, 13}, southEast, 20, false, {any, above(0.1), any, below(0.3), any}, {14, 13}},
      {"south-east, three ships",
       {12, 13},
       three(southEast),
       30,
       false,
       {any, above(0.1), any, any, below(0.15)},
       {14, 13}},
      {"south-east blocked", {12, 13}, southEast, 30, true, {any, above(0.1), any, any, below(0.15)}, {14, 13}},
      {"north-west on column 17", {17, 8}, northWest, 30, false, {}, {16, 7}},
      {"north-west on column 18", {18, 9}, northWest, 30, false, onEast, {20, 9}},
      {"north-west on 4r - c = 8", {12, 5}, northWest, 30, false, {}, {11, 4}, true},
      {"north-west on 4r - c = 7", {17, 6}, northWest, 30, false, onEast, {19, 6}},
      {"north-west with 20 of 30", {17, 8}, northWest, 20, false, {any, any, any, below(0.3), any}, {19, 8}},
      {"north-west, three ships", {17, 8}, three(northWest), 30, false, onEast, {19, 8}},
      {"north-west blocked", {17, 8}, northWest, 30, true, onEast, {19, 8}},
      {"south-west on column 17", {17, 10}, southWest, 30, false, {}, {16, 11}},
      {"south-west on column 18", {18, 11}, southWest, 30, false, onEast, {20, 11}},
      {"south-west on 4r + c = 64", {12, 13}, southWest, 30, false, {}, {11, 14}, true},
      {"south-west on 4r + c = 65", {17, 12}, southWest, 30, false, onEast, {19, 12}},
      {"south-west with 20 of 30", {17, 10}, southWest, 20, false, {any, any, any, below(0.3), any}, {19, 10}},
      {"south-west, three ships", {17, 10}, three(southWest), 30, false, onEast, {19, 10}},
      {"south-west blocked", {17, 10}, southWest, 30, true, onEast, {19, 10}},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    putBattleship(c.start);
    for (std::size_t i = 0; i < c.ships.size(); ++i) {
      test::place(5 + static_cast<int>(i), c.start.c + c.ships[i].first, c.start.r + c.ships[i].second);
    }
    if (c.blocked) {
      const Offsets& s = c.ships;
      StepDirection d = s == northWest   ? NorthWest
                        : s == southWest ? SouthWest
                        : s == southEast ? SouthEast
                                         : NorthEast;
      wall(c.start, {d});
    }
    if (c.cage) cage(c.to, c.start);
    run().rndSeed = c.draws.empty() ? 1 : seedFor(c.draws);
    enemyMovePhase();
    EXPECT_EQ(firstStep(c.start), c.to) << c.name;
  }
}

// Which neighbour the ramming check rams first. Squadrons and forts are rammed
// without a draw and are not surveyed; the draws before ChooseFirstDiagonal are
// those of the north-east and south-east swerves.
TEST_F(EnemyMoveTest, RammingCheckOrderOfTargets) {
  struct Unit {
    int slot;
    Hex at;
    int16_t damage = DamageNone;
  };
  struct Case {
    const char* name;
    int gameType;
    int propulsion;
    Hex start;
    std::vector<Unit> units;
    Draws draws;
    Hex to;
  };
  const Hex s20{20, 9};
  const Draws diagonalDrawLow = {any, any, below(0.9)};
  // Game type 2, Propulsion 45 of 45: PassByPropulsion passes above 0.15; below
  // it ChooseFirstWestSide draws.
  const Draws westSideDrawLow = {any, any, any, any, below(0.15), below(0.9)};
  const Draws westSideDrawHigh = {any, any, any, any, below(0.15), atLeast(0.9)};
  const Case cases[] = {
      {"RamEast", 1, 30, s20, {{1, {22, 9}}}, {}, {22, 9}},
      {"ChooseFirstDiagonal, equal sums, below 0.9: north-east first",
       1,
       30,
       s20,
       {{1, {21, 8}}, {2, {21, 10}}},
       diagonalDrawLow,
       {21, 8}},
      {"ChooseFirstDiagonal, equal sums, at 0.9: south-east first",
       1,
       30,
       s20,
       {{1, {21, 8}}, {2, {21, 10}}},
       {any, any, atLeast(0.9)},
       {21, 10}},
      {"ChooseFirstDiagonal, south-east sum larger",
       1,
       30,
       s20,
       {{1, {21, 8}}, {2, {21, 10}}, {7, {35, 3}}},
       diagonalDrawLow,
       {21, 10}},
      {"ChooseFirstDiagonal, north-east sum larger",
       1,
       30,
       s20,
       {{1, {21, 8}}, {2, {21, 10}}, {7, {35, 15}}},
       diagonalDrawLow,
       {21, 8}},
      {"ChooseFirstDiagonal on the ramming line, column 22",
       1,
       30,
       {22, 9},
       {{1, {23, 8}}, {2, {23, 10}}, {7, {37, 3}}},
       diagonalDrawLow,
       {23, 10}},
      {"RamSouthEast finds nothing: RamNorthEast",
       1,
       30,
       s20,
       {{1, {21, 8}}},
       {any, any, atLeast(0.9), any, below(0.15)},
       {21, 8}},
      {"ChooseFirstDiagonal, south-east sum larger, RamSouthEast finds nothing: RamNorthEast",
       1,
       30,
       s20,
       {{1, {21, 8}}, {7, {35, 3}}},
       diagonalDrawLow,
       {21, 8}},
      {"ChooseFirstDiagonal east of the ramming line, on row 8",
       1,
       30,
       {23, 8},
       {{1, {24, 7}}, {2, {24, 9}}},
       {},
       {24, 9}},
      {"ChooseFirstDiagonal east of the ramming line, on row 9",
       1,
       30,
       {24, 9},
       {{1, {25, 8}}, {2, {25, 10}}},
       {},
       {25, 8}},
      {"ChooseFirstDiagonal east of the ramming line, on row 10",
       1,
       30,
       {23, 10},
       {{1, {24, 9}}, {2, {24, 11}}},
       {},
       {24, 9}},
      {"RamSouthEastUnlessNorth on row 9", 1, 30, s20, {{2, {21, 10}}}, diagonalDrawLow, {21, 10}},
      {"RamSouthEastUnlessNorth not on row 8",
       1,
       30,
       {21, 8},
       {{2, {22, 9}}},
       {any, any, below(0.9), any, below(0.15)},
       {0, 0}},
      {"ChooseFirstWestSide, equal sums: north-west first",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}},
       westSideDrawLow,
       {19, 8}},
      {"ChooseFirstWestSide, north-east far larger, below 0.9: south-west first",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}, {5, {35, 3}}},
       westSideDrawLow,
       {19, 10}},
      {"ChooseFirstWestSide, north-east far larger, at 0.9: north-west first",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}, {5, {35, 3}}},
       westSideDrawHigh,
       {19, 8}},
      {"ChooseFirstWestSide, north-east near larger",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}, {5, {26, 7}}},
       westSideDrawLow,
       {19, 10}},
      {"ChooseFirstWestSide, near north-east against near south-east",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}, {5, {26, 7}}, {6, {26, 11}}},
       westSideDrawLow,
       {19, 8}},
      {"ChooseFirstWestSide, far north-east against middle south-east",
       2,
       45,
       s20,
       {{9, {19, 8}}, {10, {19, 10}}, {5, {35, 3}}, {6, {29, 12}}},
       westSideDrawLow,
       {19, 8}},
      {"RamShipSouthWest before RamShipWest", 2, 45, s20, {{9, {18, 9}}, {10, {19, 10}}}, westSideDrawLow, {19, 10}},
      {"RamShipWest", 2, 45, s20, {{9, {18, 9}}}, westSideDrawLow, {18, 9}},
      {"RamShipNorthWest takes ships only", 2, 45, s20, {{1, {19, 8}}}, westSideDrawLow, {22, 9}},
  };
  for (const Case& c : cases) {
    SetUp();
    gameType = static_cast<int16_t>(c.gameType);
    unitCount = static_cast<int16_t>(10 * c.gameType - 2);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    putBattleship(c.start);
    for (const Unit& u : c.units) test::place(u.slot, u.at.c, u.at.r, {.damage = u.damage});
    if (c.to != Hex{0, 0}) cage(c.to, c.start);
    run().rndSeed = c.draws.empty() ? 1 : seedFor(c.draws);
    enemyMovePhase();
    // The first step rams the unit it reaches; {0, 0}: no unit is rammed.
    for (const Unit& u : c.units) {
      EXPECT_EQ(UnitTable[u.slot].defense < 3, u.at == c.to) << c.name << ", slot " << u.slot;
    }
    if (c.to != Hex{0, 0}) {
      EXPECT_EQ(firstStep(c.start), c.to) << c.name;
    }
  }
}

// A squadron east of the battleship is rammed only while depth charges remain.
TEST_F(EnemyMoveTest, SquadronEastIsRammedOnlyWithDepthCharges) {
  for (int charges : {1, 0}) {
    SetUp();
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(charges);
    putBattleship({20, 9});
    test::place(1, 22, 9);
    enemyMovePhase();
    EXPECT_EQ(UnitTable[1].defense, charges == 1 ? 2 : 3) << charges;
  }
}

// PassIfRearHeavy: with more ships in the rear than 0.6 of those afloat the
// ramming check passes and the squadron north-east is left alone. Game type 2
// on column 22, east of its ramming line: the check runs first thing.
TEST_F(EnemyMoveTest, RammingCheckPassesWithTheRearHeavy) {
  struct Case {
    std::vector<Hex> rear, others;
    bool passes;
  };
  const Hex bandNorthShip{17, 2}, bandSouthShip{17, 16}, farWestNorthShip{5, 2}, farWestSouthShip{5, 16},
      midWestNorthShip{12, 7}, midWestSouthShip{12, 11};
  const Case cases[] = {
      {{bandNorthShip, farWestNorthShip, midWestSouthShip}, {{40, 3}, {40, 15}}, false},  // 3.0 < 3
      {{bandNorthShip, farWestNorthShip, midWestSouthShip, midWestNorthShip, bandSouthShip},
       {{40, 3}, {40, 15}, {42, 5}},
       true},                                                              // 4.8 < 5
      {{farWestSouthShip, midWestNorthShip}, {{40, 3}, {40, 15}}, false},  // 2.4 < 2
      {{farWestSouthShip, midWestNorthShip}, {{40, 3}}, true},             // 1.8 < 2
  };
  const int surfaceSlots[] = {5, 6, 7, 8, 15, 16, 17, 18};
  for (const Case& c : cases) {
    SetUp();
    gameType = 2;
    unitCount = 18;
    EnemyEquipment[Propulsion].count = 45;
    putBattleship({22, 9});
    test::place(1, 23, 8);
    int next = 0;
    for (const Hex& h : c.rear) test::place(surfaceSlots[next++], h.c, h.r);
    for (const Hex& h : c.others) test::place(surfaceSlots[next++], h.c, h.r);
    enemyMovePhase();
    EXPECT_EQ(UnitTable[1].defense, c.passes ? 3 : 2) << c.rear.size() << " of " << next;
  }
}

// PassByPropulsion: with at most two thirds of the propulsion left the ramming
// check passes above 0.3, with more above 0.15; otherwise it goes on and rams
// the ship north-west. A pass spends no move: two passes, then the standard
// step east.
TEST_F(EnemyMoveTest, RammingCheckPassOddsByPropulsion) {
  struct Case {
    int difficulty, propulsion;
    Draws draws;
    Hex to;
  };
  const Hex east{22, 9}, northWest{19, 8};
  const Case cases[] = {
      {0, 20, {any, any, any, above(0.3), any, any, any, above(0.3)}, east},
      {0, 20, {any, any, any, below(0.3), above(0.15)}, northWest},
      {0, 21, {any, any, any, any, above(0.15), any, any, any, any, above(0.15)}, east},
      {0, 21, {any, any, any, above(0.3), below(0.15)}, northWest},
      {1, 30, {any, any, any, above(0.3), below(0.15), any, any, above(0.3)}, east},
      {1, 31, {any, any, any, above(0.3), below(0.15)}, northWest},
  };
  for (const Case& c : cases) {
    SetUp();
    difficulty = static_cast<int16_t>(c.difficulty);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    putBattleship({20, 9});
    test::place(5, 19, 8, {.damage = DamagedOld});
    cage(c.to, {20, 9});
    run().rndSeed = seedFor(c.draws);
    enemyMovePhase();
    EXPECT_EQ(firstStep({20, 9}), c.to) << c.difficulty << " " << c.propulsion;
    if (c.to == northWest) {
      EXPECT_EQ(UnitTable[5].defense, 0) << c.difficulty << " " << c.propulsion;
    }
  }
}

// Two passes, then a standard step, then at once a second standard step
// without a step decision; the third move has a decision again. Every draw
// of the rule is counted.
TEST_F(EnemyMoveTest, TwoRammingTriesThenStandardSteps) {
  rammingTries = 1;  // as a phase may leave it: the phase start clears it
  EnemyEquipment[Propulsion].count = 21;
  putBattleship({20, 9});
  std::uint32_t seed = seedFor({any, any, any, any, above(0.15), any, any, any, any, above(0.15)});
  run().rndSeed = seed;
  enemyMovePhase();
  EXPECT_EQ(battleship(), (Hex{26, 9}));
  // 5 + 5 for the two decisions, 4 + 4 for the two standard steps from
  // columns 20 and 22, 4 for the last one from column 24.
  EXPECT_EQ(drawsBetween(seed, run().rndSeed), 22);
  EXPECT_EQ(rammingTries, 0);
}
// The phase title, and the pauses: 0.5 s at the start, 0.3 s before every
// withdrawal step and after one that rams nothing; the arrival on a unit
// holds the short message pause instead.
TEST_F(EnemyMoveTest, TitleAndPauses) {
  // Two ships in gun reach hold the battleship at once.
  putBattleship({10, 9});
  test::place(5, 12, 7);
  test::place(6, 12, 11);
  std::int64_t before = run().virtualMicros;
  enemyMovePhase();
  EXPECT_EQ(run().virtualMicros - before, 500'000);
  EXPECT_EQ(textDump().substr(0, textDump().find('\n')), std::string(59, ' ') + "敵戦艦 移動フェイズ");
  EXPECT_EQ(cell(59, 0).color, 4);
  EXPECT_NE(textDump().find("敵艦 装備"), std::string::npos);  // the equipment panel of the step decision

  struct Case {
    bool ontoUnit;
    std::int64_t micros;
  };
  for (Case c : {Case{false, 500'000 + 3 * 300'000}, Case{true, 500'000 + 2 * 300'000 + 250'000}}) {
    SetUp();
    messageTime = 1;
    pauseLength = 50;
    hqIntact = 0;
    Board[44][9] = Sea;
    EnemyEquipment[Propulsion].count = 10;
    putBattleship({20, 9});
    if (c.ontoUnit) test::place(5, 18, 9, {.damage = DamagedOld});
    before = run().virtualMicros;
    enemyMovePhase();
    EXPECT_EQ(battleship(), (Hex{18, 9})) << c.ontoUnit;
    EXPECT_EQ(run().virtualMicros - before, c.micros) << c.ontoUnit;
  }
}

// The battleship's image goes on its hex at (10c - 9, 20r - 20) with the
// hex's frame; the hex it leaves is painted sea and framed again. The map
// is grey here, so that the frame's black lines and the sea show.
TEST_F(EnemyMoveTest, DrawnAndErasedOnItsHexes) {
  auto region = [](Hex h) {
    std::vector<std::uint32_t> pixels;
    for (int y = 20 * h.r - 22; y <= 20 * h.r + 2; ++y) {
      for (int x = 10 * h.c - 11; x <= 10 * h.c + 13; ++x) pixels.push_back(layerPixel(x, y));
    }
    return pixels;
  };
  // One move north-east (ShortcutOrFunnel below 0.8, FunnelOrToss,
  // FunnelNorthEast), as in the standard step's table; first without images, so
  // that only the erase paints the hex left.
  const Hex from{31, 10}, to{32, 9};
  fillBox(0, 0, 0, 470, 345, 14);
  oneStandardStep(from, {any, below(0.8), below(0.85)});
  ASSERT_EQ(battleship(), to);

  // The hex left: sea inside its frame, the frame black, grey around it
  // but where the battleship's new hex was drawn.
  test::expectHexPaintedOver(from.c, from.r, 11, 14, {to.c, to.r});

  // With images: drawing the battleship and its frame once more on the new
  // hex changes nothing.
  SetUp();
  buildSprites();
  fillBox(0, 0, 0, 470, 345, 14);
  oneStandardStep(from, {any, below(0.8), below(0.85)});
  ASSERT_EQ(battleship(), to);
  std::vector<std::uint32_t> drawn = region(to);
  putImage(0, 10 * to.c - 9, 20 * to.r - 20, true, 20, 20, battleshipImage);
  frameEnemyCell();
  EXPECT_EQ(region(to), drawn);

  // A withdrawal draws the battleship on every hex it reaches.
  SetUp();
  buildSprites();
  hqIntact = 0;
  Board[44][9] = Sea;
  EnemyEquipment[Propulsion].count = 10;
  putBattleship({20, 9});
  enemyMovePhase();
  ASSERT_EQ(battleship(), (Hex{18, 9}));
  drawn = region({18, 9});
  putImage(0, 10 * 18 - 9, 20 * 9 - 20, true, 20, 20, battleshipImage);
  frameEnemyCell();
  EXPECT_EQ(region({18, 9}), drawn);
}
// ShortcutOrFunnel: west of the funnel line with the rear heavy, a draw above
// 0.87 goes straight to the step east; otherwise ShortcutOrFunnel and
// EastOrLean draw twice each first. The opening's standard step, then three
// ships in gun reach hold (game type 2).
TEST_F(EnemyMoveTest, StandardStepDrawsFewerWithTheRearHeavy) {
  struct Case {
    bool rearHeavy;
    std::pair<double, double> draw;
    int draws;
  };
  const Case cases[] = {{true, above(0.87), 1}, {true, below(0.87), 4}, {false, above(0.87), 4}};
  for (const Case& c : cases) {
    SetUp();
    gameType = 2;
    unitCount = 18;
    openingDone = 0;
    EnemyEquipment[Propulsion].count = 45;
    putBattleship({10, 9});
    const std::vector<Hex> hold = {{12, 7}, {12, 11}, {8, 9}};
    std::vector<Hex> rear = {{6, 3}, {6, 15}, {7, 2}, {7, 16}, {3, 2}};  // 5 of 8 ships: 4.8 < 5
    if (!c.rearHeavy) rear.pop_back();                                   // 4 of 7: 4.2 < 4 fails
    const int slots[] = {5, 6, 7, 8, 15, 16, 17, 18};
    int next = 0;
    for (const Hex& h : hold) test::place(slots[next++], h.c, h.r);
    for (const Hex& h : rear) test::place(slots[next++], h.c, h.r);
    std::uint32_t seed = seedFor({c.draw, any, any, any});
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(battleship(), (Hex{12, 9})) << c.rearHeavy;
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), c.draws) << c.rearHeavy << " " << c.draw.first;
  }
}

// A ramming check that hands over to the standard step (east of the ramming
// line) does not count as a try: every move has its step decision, and the
// third one rams the squadron east.
TEST_F(EnemyMoveTest, RammingCheckWithoutAStepIsNoTry) {
  putBattleship({30, 9});
  test::place(1, 36, 9);
  run().rndSeed = seedFor({any, any, {0.16, 1}, any, any, {0.16, 1}});
  enemyMovePhase();
  EXPECT_EQ(battleship(), (Hex{36, 9}));
  EXPECT_EQ(UnitTable[1].defense, 2);
}

// PassByPropulsion on the ramming line itself still draws for the pass.
TEST_F(EnemyMoveTest, RammingCheckOddsOnTheRammingLine) {
  putBattleship({22, 9});
  test::place(5, 21, 8, {.damage = DamagedOld});
  cage({21, 8}, {22, 9});
  run().rndSeed = seedFor({any, any, any, any, below(0.15)});
  enemyMovePhase();
  EXPECT_EQ(firstStep({22, 9}), (Hex{21, 8}));
  EXPECT_EQ(UnitTable[5].defense, 0);
}
// ShortcutOrFunnel's shortcut needs a column west of the funnel line,
// 2 x (13 - gameType), 22 for game type 2: on column 21 one draw, on column 22
// four. The opening step is followed by two passes (the rear is heavy) and a
// standard step.
TEST_F(EnemyMoveTest, StandardStepShortcutWestOfTheFunnelLineOnly) {
  struct Case {
    Hex start;
    std::vector<Hex> rear;
    Draws draws;
    Hex end;
    int drawCount;
  };
  const Case cases[] = {
      {{21, 10},
       {{17, 4}, {17, 16}, {18, 3}, {18, 17}, {5, 2}},
       {above(0.87), any, {0.8, 1}, any, {0, 0.85}},
       {25, 10},
       5},
      {{22, 9},
       {{18, 3}, {18, 15}, {19, 2}, {19, 16}, {5, 2}},
       {above(0.87), any, any, any, any, any, {0.16, 1}},
       {26, 9},
       7},
  };
  for (const Case& c : cases) {
    SetUp();
    gameType = 2;
    unitCount = 18;
    openingDone = 0;
    EnemyEquipment[Propulsion].count = 45;
    putBattleship(c.start);
    const int slots[] = {5, 6, 7, 8, 15, 16, 17, 18};
    int next = 0;
    for (const Hex& h : c.rear) test::place(slots[next++], h.c, h.r, {.marked = false});
    for (Hex h : {Hex{40, 3}, Hex{40, 15}, Hex{42, 5}}) test::place(slots[next++], h.c, h.r, {.marked = false});
    std::uint32_t seed = seedFor(c.draws);
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(battleship(), c.end) << c.start;
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), c.drawCount) << c.start;
  }
}
// After a pass (one try) and a standard step the next move has its step
// decision again: it rams the squadron south-east of column 22
// (RamSouthEastUnlessNorth).
TEST_F(EnemyMoveTest, StandardStepAfterOneTryLeadsToADecision) {
  EnemyEquipment[Propulsion].count = 21;
  putBattleship({20, 9});
  test::place(1, 23, 10);
  run().rndSeed = seedFor({any, any, any, any, above(0.15), any, any, any, any, below(0.15)});
  enemyMovePhase();
  EXPECT_EQ(firstStep({20, 9}), (Hex{22, 9}));
  EXPECT_EQ(UnitTable[1].defense, 2);
}

// ShortcutOrFunnel's shortcut east needs the rear sum above 0.6 of the ships
// afloat: with 3 of 5 ships in the rear (0.6 x 5 is 3) ShortcutOrFunnel and
// EastOrLean draw twice each, with 4 of 5 the one draw above 0.87 goes east at
// once. The opening's standard step; then the unarmed battleship withdraws one
// hex, which draws nothing.
TEST_F(EnemyMoveTest, StandardStepShortcutNeedsTheRearAboveSixTenthsOfTheShips) {
  struct Case {
    int rearShips, draws;
  };
  for (Case c : {Case{3, 4}, Case{4, 1}}) {
    SetUp();
    gameType = 2;
    unitCount = 18;
    openingDone = 0;
    EnemyEquipment[Missile].count = 0;
    EnemyEquipment[SecondaryGun].count = 0;
    EnemyEquipment[Propulsion].count = 45;
    putBattleship({10, 9});
    // Middle zone west, north and south; band north; far west north.
    const Hex rear[] = {{6, 3}, {6, 15}, {7, 2}, {3, 2}};
    const Hex farEast[] = {{40, 3}, {40, 15}};
    const int slots[] = {5, 6, 7, 8, 15};
    for (int i = 0; i < 5; ++i) {
      Hex h = i < c.rearShips ? rear[i] : farEast[i - c.rearShips];
      test::place(slots[i], h.c, h.r, {.marked = false});
    }
    std::uint32_t seed = seedFor({above(0.87), any, any, any});
    run().rndSeed = seed;
    enemyMovePhase();
    EXPECT_EQ(firstStep({10, 9}), (Hex{12, 9})) << c.rearShips;
    EXPECT_EQ(battleship(), (Hex{10, 9})) << c.rearShips;
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), c.draws) << c.rearShips;
  }
}

// What the window shows during each pause of a withdrawal of two moves: the
// battleship with the title at the phase start; then, before each step, the
// battleship on the hex it stands on; after each step, with the move spent,
// neither hex shows it (the hex left is erased, the new one not yet drawn).
TEST_F(EnemyMoveTest, ScreensDuringTheWithdrawalsPauses) {
  buildSprites();
  fillBox(0, 0, 0, 470, 345, 11);  // the map all sea, the battleship nowhere
  hqIntact = 0;
  Board[44][9] = Sea;
  EnemyEquipment[Propulsion].count = 20;
  putBattleship({20, 9});
  std::vector<std::vector<std::uint32_t>> shots;
  run().onPause = [&shots](int) { shots.push_back(picture(*run().window)); };
  enemyMovePhase();
  run().onPause = nullptr;
  ASSERT_EQ(battleship(), (Hex{16, 9}));

  // The inside of a hex's frame, as a screen shows it.
  auto inside = [](const std::vector<std::uint32_t>& screen, Hex h) {
    std::vector<std::uint32_t> pixels;
    for (int y = 20 * h.r - 19; y <= 20 * h.r - 1; ++y) {
      for (int x = 10 * h.c - 8; x <= 10 * h.c + 10; ++x) pixels.push_back(screen[y * kScreenWidth + x]);
    }
    return pixels;
  };
  const std::vector<std::uint32_t> ship = inside(picture(*run().window), {16, 9});
  const std::vector<std::uint32_t> sea(ship.size(), graphicsColor(11));
  ASSERT_NE(ship, sea);
  const Hex hexes[] = {{20, 9}, {18, 9}, {16, 9}};
  const std::vector<std::vector<Hex>> expected = {{{20, 9}}, {{20, 9}}, {}, {{18, 9}}, {}, {{16, 9}}};
  ASSERT_EQ(shots.size(), expected.size());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    std::vector<Hex> shown;
    for (Hex h : hexes) {
      std::vector<std::uint32_t> pixels = inside(shots[i], h);
      if (pixels == ship) {
        shown.push_back(h);
      } else {
        EXPECT_TRUE(pixels == sea) << "pause " << i << ", hex " << h;
      }
    }
    EXPECT_EQ(shown, expected[i]) << "pause " << i;
  }
  // The title, text row 0 from column 59, is up from the first pause on.
  auto title = [](const std::vector<std::uint32_t>& screen) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 16; ++y) {
      for (int x = 8 * 59; x < kScreenWidth; ++x) pixels.push_back(screen[y * kScreenWidth + x]);
    }
    return pixels;
  };
  const std::vector<std::uint32_t> titleNow = title(picture(*run().window));
  EXPECT_NE(titleNow, std::vector<std::uint32_t>(titleNow.size(), titleNow[0]));
  EXPECT_EQ(title(shots[0]), titleNow);
}
}  // namespace
