// The movement command on small prepared boards, driven by scripted keys:
// the step rules, hold, stop and end-all, the redo with its timed question,
// the player move phase, the destroyer move phase and free placement.
#include <gtest/gtest.h>

#include <string>

#include "fleet/phases.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

class FleetMoveTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    redoMode = holdPending = destroyerPhase = redoWaitPolls = redoWaitTicks = 0;
    gameType = typeKey = 1;
    unitCount = 8;
    messageTime = 0;
    for (int c = 1; c <= 46; ++c) {
      for (int r = 1; r <= 17; ++r) Board[c][r] = Sea;
    }
    Board[44][9] = 15;  // the headquarters
    enemyCol = 30;
    enemyRow = 9;
    EnemyEquipment[Propulsion].count = 30;
  }

  // A unit on hex (c, r), with its start there and its occupant digit on
  // whatever terrain the hex holds.
  static void place(int slot, int c, int r, int move, int movesLeft) {
    UnitSlot& unit = UnitTable[slot];
    unit.col = unit.startCol = static_cast<int16_t>(c);
    unit.row = unit.startRow = static_cast<int16_t>(r);
    unit.move = static_cast<int16_t>(move);
    unit.movesLeft = static_cast<int16_t>(movesLeft);
    unit.defense = unit.attack = unitKindOf(slot) == Submarine ? 3 : 2;
    Board[c][r] = static_cast<int16_t>(Board[c][r] % 10 + (unitKindOf(slot) == Submarine ? 10 : 20));
  }

  static void expectAt(int slot, int c, int r) {
    EXPECT_EQ(UnitTable[slot].col, c) << "slot " << slot;
    EXPECT_EQ(UnitTable[slot].row, r) << "slot " << slot;
  }

  // Every element's occupant digit: exactly the afloat units' hexes and the
  // headquarters hold one.
  static void expectOccupantsOnlyUnderUnits() {
    int expected[kBoardColumns][kBoardRows] = {};
    expected[44][9] = 1;
    for (int u = 1; u <= unitCount; ++u) {
      const UnitSlot& unit = UnitTable[u];
      if (unit.defense >= 1) expected[unit.col][unit.row] = unitKindOf(u) == Submarine ? 1 : 2;
    }
    for (int c = 0; c < kBoardColumns; ++c) {
      for (int r = 0; r < kBoardRows; ++r) {
        EXPECT_EQ(Board[c][r] / 10, expected[c][r]) << "element " << c << "," << r;
      }
    }
  }

  static std::int64_t now() { return run().virtualMicros; }
};

}  // namespace

TEST_F(FleetMoveTest, StepRulesForEveryDirection) {
  struct Case {
    const char* what;
    int slot;
    int c, r;
    char key;
    int markC, markR, markValue;  // one element set before the unit is placed
    bool moves;
    int toC, toR;
  };
  const Case cases[] = {
      {"ship east across a MineRight", 7, 20, 9, '6', 21, 9, MineRight, false, 0, 0},
      {"squadron east across a MineRight", 1, 20, 9, '6', 21, 9, MineRight, true, 22, 9},
      {"ship west across a MineRight", 7, 20, 9, '4', 19, 9, MineRight, false, 0, 0},
      {"ship north-east onto a MineLowerLeft", 7, 20, 9, '9', 21, 8, MineLowerLeft, false, 0, 0},
      {"squadron north-east onto a MineLowerLeft", 1, 20, 9, '9', 21, 8, MineLowerLeft, true, 21, 8},
      {"ship north-east onto a MineUpperLeft", 7, 20, 9, '9', 21, 8, MineUpperLeft, true, 21, 8},
      {"ship south-east onto a MineUpperLeft", 6, 20, 9, '3', 21, 10, MineUpperLeft, false, 0, 0},
      {"ship north-west off a MineUpperLeft", 5, 20, 9, '7', 20, 9, MineUpperLeft, false, 0, 0},
      {"ship south-west off a MineLowerLeft", 7, 20, 9, '1', 20, 9, MineLowerLeft, false, 0, 0},
      {"ship south-west off a MineUpperLeft", 7, 20, 9, '1', 20, 9, MineUpperLeft, true, 19, 10},
      {"squadron onto land", 1, 20, 9, '3', 21, 10, Land, false, 0, 0},
      {"squadron onto a unit", 2, 20, 9, '4', 18, 9, 25, false, 0, 0},
      {"ship onto the headquarters", 6, 42, 9, '6', 42, 9, Sea, false, 0, 0},
      {"west edge", 1, 2, 9, '4', 2, 9, Sea, false, 0, 0},
      {"east edge", 1, 45, 10, '6', 45, 10, Sea, false, 0, 0},
      {"east edge north-east", 1, 46, 9, '9', 46, 9, Sea, false, 0, 0},
      {"north edge", 1, 20, 1, '7', 20, 1, Sea, false, 0, 0},
      {"south edge", 1, 20, 17, '3', 20, 17, Sea, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    Board[k.markC][k.markR] = static_cast<int16_t>(k.markValue);
    place(k.slot, k.c, k.r, 2, 2);
    begin(std::string(1, k.key) + "0");
    std::int64_t before = now();
    moveCommand();
    if (k.moves) {
      expectAt(k.slot, k.toC, k.toR);
      EXPECT_EQ(UnitTable[k.slot].startCol, k.toC);
      EXPECT_EQ(now() - before, 0);
    } else {
      expectAt(k.slot, k.c, k.r);
      EXPECT_EQ(now() - before, 1'000'000);  // the refusal's pause
    }
    EXPECT_EQ(UnitTable[k.slot].movesLeft, 0);
    EXPECT_EQ(Board[k.c][k.r] / 10, k.moves ? 0 : unitKindOf(k.slot) == Submarine ? 1 : 2);
  }
}

TEST_F(FleetMoveTest, KeysOtherThanTheListedOnesAreIgnored) {
  place(7, 20, 9, 3, 3);
  begin("28x 0");
  std::int64_t before = now();
  moveCommand();
  expectAt(7, 20, 9);
  EXPECT_EQ(now() - before, 0);
  EXPECT_EQ(UnitTable[7].movesLeft, 0);
}

TEST_F(FleetMoveTest, HeldUnitsComeBackInSlotOrderWithWhatTheyHaveLeft) {
  place(1, 10, 5, 2, 2);
  place(2, 10, 7, 2, 2);
  place(3, 10, 9, 2, 2);
  // Sweep 1: slot 1 steps once and holds, slot 2 stops, slot 3 holds.
  // Sweep 2 offers slots 1 and 3 only: slot 1 from its new hex with one
  // point, slot 3 with two.
  begin("650" "5" "6" "66");
  moveCommand();
  expectAt(1, 14, 5);
  expectAt(2, 10, 7);
  expectAt(3, 14, 9);
  for (int u = 1; u <= 3; ++u) EXPECT_EQ(UnitTable[u].movesLeft, 0);
  EXPECT_EQ(holdPending, 0);
  EXPECT_EQ(run().feed.next, run().feed.script.size());
}

TEST_F(FleetMoveTest, EndAllAtTheFirstUnitMovesNobodyAndAsksNothing) {
  for (const char* key : {"Z", "z"}) {
    SCOPED_TRACE(key);
    SetUp();
    messageTime = 5;
    place(1, 10, 5, 2, 2);
    place(7, 10, 9, 3, 3);
    UnitTable[1].startCol = UnitTable[7].startCol = 1;
    UnitTable[1].startRow = UnitTable[7].startRow = 1;
    begin(key);  // a redo question would poll past the script's end
    EXPECT_NO_THROW(moveCommand());
    expectAt(1, 10, 5);
    expectAt(7, 10, 9);
    EXPECT_EQ(UnitTable[1].movesLeft, 2);
    EXPECT_EQ(UnitTable[7].movesLeft, 3);
    for (int u : {1, 7}) {
      EXPECT_EQ(UnitTable[u].startCol, UnitTable[u].col);
      EXPECT_EQ(UnitTable[u].startRow, UnitTable[u].row);
    }
    EXPECT_EQ(redoMode, 0);
  }
}

TEST_F(FleetMoveTest, RedoPutsEveryShipBackWithFullPointsButNotTheRammedOne) {
  messageTime = 5;
  enemyCol = 28;
  place(1, 12, 5, 2, 0);
  place(5, 10, 9, 4, 0);
  UnitTable[5].damage = DamagedOld;
  place(6, 26, 9, 2, 0);
  place(7, 10, 5, 3, 0);
  // Sweep 1: slot 1 east and stop; the damaged destroyer is not offered;
  // the carrier rams the battleship; the cruiser steps onto slot 1's start.
  // After Y everyone is back: slot 1 stops, the destroyer runs its four
  // points, the cruiser finds slot 1's start hex taken and goes north-east.
  begin("60" "6" "60" "Y" "0" "6666" "690" "N");
  std::int64_t before = now();
  playerMovePhase();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(1, 12, 5);
  expectAt(5, 18, 9);
  expectAt(7, 11, 4);
  EXPECT_EQ(UnitTable[6].defense, 0);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 29);
  EXPECT_EQ(now() - before, 1'000'000);  // one refusal
  expectOccupantsOnlyUnderUnits();
  for (int u : {1, 5, 7}) {
    EXPECT_EQ(UnitTable[u].startCol, UnitTable[u].col);
    EXPECT_EQ(UnitTable[u].startRow, UnitTable[u].row);
  }
  EXPECT_EQ(redoMode, 0);
}

TEST_F(FleetMoveTest, RedoQuestionWaitsTwentyPollsPerTick) {
  struct Case {
    int messageTime;
    std::int64_t polls;
  };
  for (Case k : {Case{1, 20 * 1500}, Case{2, 20 * 2122}, Case{4, 20 * 3000}}) {
    SCOPED_TRACE(k.messageTime);
    SetUp();
    messageTime = static_cast<int16_t>(k.messageTime);
    place(1, 10, 5, 2, 2);
    begin("0{wait 100000}");
    moveCommand();
    EXPECT_EQ(run().feed.emptyPollsSinceKey, k.polls);
    EXPECT_EQ(redoMode, 0);
  }
}

TEST_F(FleetMoveTest, RedoQuestionHasNoLimitAtNineAndIsNotAskedAtZero) {
  messageTime = 9;
  place(1, 10, 5, 2, 2);
  begin("0{wait 150000}N");
  moveCommand();
  EXPECT_EQ(run().feed.next, run().feed.script.size());  // the N was waited for

  SetUp();
  place(1, 10, 5, 2, 2);
  begin("0");
  EXPECT_NO_THROW(moveCommand());
}

TEST_F(FleetMoveTest, DestroyerPhaseGivesSoundDestroyersThreeSteps) {
  place(5, 10, 5, 4, 0);
  place(8, 10, 9, 4, 4);
  UnitTable[8].damage = DamagedOld;
  place(7, 10, 13, 3, 2);
  begin("666");  // the damaged destroyer and the cruiser are not offered
  destroyerMovePhase();
  expectAt(5, 16, 5);
  expectAt(8, 10, 9);
  expectAt(7, 10, 13);
  EXPECT_EQ(UnitTable[5].movesLeft, 0);
  EXPECT_EQ(UnitTable[8].movesLeft, 0);
  EXPECT_EQ(UnitTable[7].movesLeft, 2);
  EXPECT_EQ(destroyerPhase, 0);
}

TEST_F(FleetMoveTest, DestroyerPhaseRedoGivesEvenDamagedDestroyersFourPoints) {
  messageTime = 5;
  place(5, 10, 5, 4, 0);
  place(8, 10, 9, 4, 0);
  place(7, 10, 13, 3, 0);
  UnitTable[5].damage = UnitTable[8].damage = DamagedOld;
  begin("Y" "6666" "0" "N");  // nobody offered, yet the question comes
  destroyerMovePhase();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(5, 18, 5);
  expectAt(8, 10, 9);
  EXPECT_EQ(UnitTable[7].movesLeft, 3);  // put back, but not offered
}

TEST_F(FleetMoveTest, FreePlacementGivesNinetyNinePointsAndPutsNothingBack) {
  gameType = 2;
  typeKey = 7;
  unitCount = 18;
  messageTime = 5;
  place(1, 10, 5, 2, 0);
  place(7, 10, 9, 3, 0);
  place(9, 20, 5, 0, 0);
  // Slot 1 takes three steps on a move of 2; after Y nothing is put back
  // and slot 1, stopped with 0, is offered again without points.
  begin("6660" "60" "Y" "60" "0" "N");
  std::int64_t before = now();
  freePlacement();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(1, 16, 5);
  expectAt(7, 12, 9);
  expectAt(9, 20, 5);
  EXPECT_EQ(now() - before, 1'000'000);  // the step without points was refused
  EXPECT_EQ(UnitTable[9].movesLeft, 0);
  EXPECT_EQ(typeKey, 2);
  expectOccupantsOnlyUnderUnits();
}

TEST_F(FleetMoveTest, FreePlacementRamsTheBattleshipBeforeItsFirstMove) {
  typeKey = 6;
  place(1, 26, 9, 2, 0);
  enemyCol = 28;
  begin("6");
  freePlacement();
  EXPECT_EQ(UnitTable[1].defense, 0);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 27);
  EXPECT_EQ(Board[28][9], Sea);
  EXPECT_EQ(typeKey, 1);
}
