// The movement command on small prepared boards, driven by scripted keys:
// the step rules, hold, stop and end-all, the redo with its timed question,
// the player move phase, the destroyer move phase and free placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <string>

#include "enemy/phases.h"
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
    test::openSeaBoard();
    enemyCol = 30;
    enemyRow = 9;
    EnemyEquipment[Propulsion].count = 30;
  }

  // The frame of land around the open sea becomes sea too: the board's
  // edge is then the only thing that stops a step off the play area.
  static void openTheRim() {
    for (int c = 1; c <= 46; ++c) {
      for (int r = 1; r <= 17; ++r) {
        if (Board[c][r] == Land) Board[c][r] = Sea;
      }
    }
  }

  static void expectAt(int slot, int c, int r) {
    EXPECT_EQ(UnitTable[slot].col, c) << "slot " << slot;
    EXPECT_EQ(UnitTable[slot].row, r) << "slot " << slot;
  }

  // Every element's occupant digit: exactly the afloat units' hexes and the
  // headquarters hold one; the open sea keeps its terrain digit throughout.
  static void expectOccupantsOnlyUnderUnits() {
    for (int c = 2; c <= 44; ++c) {
      for (int r = 2; r <= 16; ++r) EXPECT_EQ(Board[c][r] % 10, Sea) << "element " << c << "," << r;
    }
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
    bool rim = false;  // the land frame opened to sea: only the edge stops
  };
  const Case cases[] = {
      // Mined edges stop surface ships in both directions, never squadrons;
      // each direction tests its own element and code.
      {"ship east across a MineRight", 7, 20, 9, '6', 21, 9, MineRight, false, 0, 0},
      {"squadron east across a MineRight", 1, 20, 9, '6', 21, 9, MineRight, true, 22, 9},
      {"the last slot in use, east", 8, 20, 9, '6', 20, 9, Sea, true, 22, 9},
      {"ship east, MineRight on its left edge", 7, 20, 9, '6', 19, 9, MineRight, true, 22, 9},
      {"ship west across a MineRight", 7, 20, 9, '4', 19, 9, MineRight, false, 0, 0},
      {"ship west, MineRight on its right edge", 7, 20, 9, '4', 21, 9, MineRight, true, 18, 9},
      {"ship north-east onto a MineLowerLeft", 7, 20, 9, '9', 21, 8, MineLowerLeft, false, 0, 0},
      {"squadron north-east onto a MineLowerLeft", 1, 20, 9, '9', 21, 8, MineLowerLeft, true, 21, 8},
      {"ship north-east onto a MineUpperLeft", 7, 20, 9, '9', 21, 8, MineUpperLeft, true, 21, 8},
      {"ship north-east off a MineUpperLeft", 7, 20, 9, '9', 20, 9, MineUpperLeft, true, 21, 8},
      {"ship south-east onto a MineUpperLeft", 6, 20, 9, '3', 21, 10, MineUpperLeft, false, 0, 0},
      {"squadron south-east onto a MineUpperLeft", 3, 20, 9, '3', 21, 10, MineUpperLeft, true, 21, 10},
      {"ship south-east onto a MineLowerLeft", 6, 20, 9, '3', 21, 10, MineLowerLeft, true, 21, 10},
      {"ship north-west off a MineUpperLeft", 5, 20, 9, '7', 20, 9, MineUpperLeft, false, 0, 0},
      {"squadron north-west off a MineUpperLeft", 4, 20, 9, '7', 20, 9, MineUpperLeft, true, 19, 8},
      {"ship north-west off a MineLowerLeft", 5, 20, 9, '7', 20, 9, MineLowerLeft, true, 19, 8},
      {"ship south-west off a MineLowerLeft", 7, 20, 9, '1', 20, 9, MineLowerLeft, false, 0, 0},
      {"squadron south-west off a MineLowerLeft", 2, 20, 9, '1', 20, 9, MineLowerLeft, true, 19, 10},
      {"ship south-west off a MineUpperLeft", 7, 20, 9, '1', 20, 9, MineUpperLeft, true, 19, 10},
      // Land and occupied hexes stop everybody.
      {"squadron onto land", 1, 20, 9, '3', 21, 10, Land, false, 0, 0},
      {"ship onto land", 8, 20, 9, '6', 22, 9, Land, false, 0, 0},
      {"squadron onto a unit", 2, 20, 9, '4', 18, 9, 25, false, 0, 0},
      {"ship onto a squadron", 7, 20, 9, '7', 19, 8, 15, false, 0, 0},
      {"ship onto the headquarters", 6, 42, 9, '6', 42, 9, Sea, false, 0, 0},
      // The board's edge, each side at its last hex and one beyond.
      {"east to column 46", 1, 44, 11, '6', 44, 11, Sea, true, 46, 11, true},
      {"east off the board", 1, 45, 10, '6', 45, 10, Sea, false, 0, 0, true},
      {"west to column 1", 1, 3, 10, '4', 3, 10, Sea, true, 1, 10, true},
      {"west off the board", 1, 2, 9, '4', 2, 9, Sea, false, 0, 0, true},
      {"north-east to column 46", 1, 45, 10, '9', 45, 10, Sea, true, 46, 9, true},
      {"north-east off the east edge", 1, 46, 9, '9', 46, 9, Sea, false, 0, 0, true},
      {"north-east to row 1", 1, 20, 2, '9', 20, 2, Sea, true, 21, 1, true},
      {"north-east off the north edge", 1, 20, 1, '9', 20, 1, Sea, false, 0, 0, true},
      {"south-east to column 46", 1, 45, 10, '3', 45, 10, Sea, true, 46, 11, true},
      {"south-east off the east edge", 1, 46, 11, '3', 46, 11, Sea, false, 0, 0, true},
      {"south-east to row 17", 1, 21, 16, '3', 21, 16, Sea, true, 22, 17, true},
      {"south-east off the south edge", 1, 20, 17, '3', 20, 17, Sea, false, 0, 0, true},
      {"north-west to column 1", 1, 2, 9, '7', 2, 9, Sea, true, 1, 8, true},
      {"north-west off the west edge", 1, 1, 10, '7', 1, 10, Sea, false, 0, 0, true},
      {"north-west to row 1", 1, 21, 2, '7', 21, 2, Sea, true, 20, 1, true},
      {"north-west off the north edge", 1, 20, 1, '7', 20, 1, Sea, false, 0, 0, true},
      {"south-west to column 1", 1, 2, 9, '1', 2, 9, Sea, true, 1, 10, true},
      {"south-west off the west edge", 1, 1, 10, '1', 1, 10, Sea, false, 0, 0, true},
      {"south-west to row 17", 1, 21, 16, '1', 21, 16, Sea, true, 20, 17, true},
      {"south-west off the south edge", 1, 20, 17, '1', 20, 17, Sea, false, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    if (k.rim) openTheRim();
    Board[k.markC][k.markR] = static_cast<int16_t>(k.markValue);
    test::place(k.slot, k.c, k.r, {.move = 2, .movesLeft = 2});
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

TEST_F(FleetMoveTest, AStepOntoTheBattleshipRamsItUnlessAMinedEdgeIsCrossed) {
  enemyCol = 22;
  enemyRow = 9;
  struct Case {
    int mineC;  // a MineRight on (mineC, 9), 0 for none
    bool rams;
  };
  for (Case k : {Case{0, true}, Case{21, false}}) {
    SCOPED_TRACE(k.mineC);
    SetUp();
    enemyCol = 22;
    if (k.mineC) Board[k.mineC][9] = MineRight;
    test::place(7, 20, 9, {.move = 3, .movesLeft = 3});
    begin(k.rams ? "6" : "60");
    buildSprites();
    putImage(0, cellX(22), cellY(9), true, 20, 20, battleshipImage);
    moveCommand();
    EXPECT_EQ(UnitTable[7].defense, k.rams ? 0 : 3);
    EXPECT_EQ(UnitTable[7].movesLeft, 0);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, k.rams ? 29 : 30);
    EXPECT_EQ(Board[22][9], Sea);
    EXPECT_EQ(run().feed.next, run().feed.script.size());
    // The battleship's picture stays on its hex: a lost unit is not drawn.
    EXPECT_EQ(pixel(cellX(22) + 5, cellY(9) + 12), graphicsColor(5));
  }
}

TEST_F(FleetMoveTest, KeysOtherThanTheListedOnesAreIgnored) {
  test::place(7, 20, 9, {.move = 3, .movesLeft = 3});
  begin("28x 0");
  std::int64_t before = now();
  moveCommand();
  expectAt(7, 20, 9);
  EXPECT_EQ(now() - before, 0);
  EXPECT_EQ(UnitTable[7].movesLeft, 0);
}

TEST_F(FleetMoveTest, HeldUnitsComeBackInSlotOrderWithWhatTheyHaveLeft) {
  test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
  test::place(2, 10, 7, {.move = 2, .movesLeft = 2});
  test::place(3, 10, 9, {.move = 2, .movesLeft = 2});
  // Sweep 1: slot 1 steps once and holds, slot 2 stops, slot 3 holds.
  // Sweep 2 offers slots 1 and 3 only: slot 1 from its new hex with one
  // point, slot 3 with two.
  begin(
      "650"
      "5"
      "6"
      "66");
  moveCommand();
  expectAt(1, 14, 5);
  expectAt(2, 10, 7);
  expectAt(3, 14, 9);
  for (int u = 1; u <= 3; ++u) EXPECT_EQ(UnitTable[u].movesLeft, 0);
  EXPECT_EQ(holdPending, 0);
  EXPECT_EQ(run().feed.next, run().feed.script.size());
}

TEST_F(FleetMoveTest, ThePlayerMovePhaseClearsThePanelAlsoAfterEndAll) {
  // Z skips the sweep's own clearing: the phase clears rows 0 to 16 from
  // column 53 to the last column.
  test::place(7, 20, 9, {.move = 3, .movesLeft = 3});
  begin("Z");
  test::fillScreen();
  playerMovePhase();
  std::vector<std::string> lines = test::dumpLines();
  for (int r = 0; r <= 16; ++r) EXPECT_EQ(lines[r], std::string(53, '#')) << r;
  EXPECT_EQ(lines[17], std::string(80, '#'));
}

TEST_F(FleetMoveTest, AOneBoatSquadronsStepIsMadeFinal) {
  test::place(1, 10, 5, {.attack = 1, .defense = 1, .move = 2, .movesLeft = 2});
  begin("60");
  buildSprites();
  moveCommand();
  expectAt(1, 12, 5);
  EXPECT_EQ(UnitTable[1].startCol, 12);
  EXPECT_EQ(pixel(cellX(12) + 8, cellY(5) + 12), graphicsColor(13));  // Ready
}

TEST_F(FleetMoveTest, AUnitThatSpendsItsLastPointShowsFinished) {
  test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
  test::place(2, 10, 9, {.move = 2, .movesLeft = 2});
  begin("660");
  buildSprites();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  moveCommand();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(UnitTable[1].movesLeft, 0);
  EXPECT_EQ(shots[2].pixel(cellX(14) + 8, cellY(5) + 12), graphicsColor(7));  // slot 1, while slot 2 is asked
}

// One movement point is enough to be offered, to be stopped and to have the
// step made final.
TEST_F(FleetMoveTest, AUnitWithOneMovementPointIsOfferedStoppedAndMadeFinal) {
  test::place(1, 10, 5, {.move = 1, .movesLeft = 1});
  test::place(2, 10, 9, {.move = 1, .movesLeft = 1});
  begin("60");
  buildSprites();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  moveCommand();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].pixel(cellX(12) + 8, cellY(5) + 12), graphicsColor(7));  // slot 1 Finished
  expectAt(1, 12, 5);
  EXPECT_EQ(UnitTable[1].startCol, 12);
  EXPECT_EQ(UnitTable[1].movesLeft, 0);
  EXPECT_EQ(UnitTable[2].movesLeft, 0);  // stopped with 0
}

TEST_F(FleetMoveTest, AOneBoatSquadronThatStopsHasNoMovesLeft) {
  // Slot 1 (one boat) stops, slot 2 holds: the restart offers slot 2 only.
  test::place(1, 10, 5, {.attack = 1, .defense = 1, .move = 2, .movesLeft = 2});
  test::place(2, 10, 9, {.move = 2, .movesLeft = 2});
  begin("050");
  moveCommand();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  EXPECT_EQ(UnitTable[1].movesLeft, 0);
  EXPECT_EQ(UnitTable[2].movesLeft, 0);
}

TEST_F(FleetMoveTest, EndAllLeavesThePanelButClearsItsKeyLine) {
  // Z skips the panel clearing of a finished sweep: the final pass clears
  // row 8 from column 53, where the direction keys were shown.
  test::place(7, 20, 9, {.move = 3, .movesLeft = 3});
  begin("Z");
  test::fillScreen();
  moveCommand();
  std::vector<std::string> lines = test::dumpLines();
  EXPECT_EQ(lines[8], std::string(53, '#') + std::string(25, ' ') + "##");
  EXPECT_EQ(lines[9].substr(65), "4      6#######");
}

TEST_F(FleetMoveTest, EndAllAtTheFirstUnitMovesNobodyAndAsksNothing) {
  for (const char* key : {"Z", "z"}) {
    SCOPED_TRACE(key);
    SetUp();
    messageTime = 5;
    test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
    test::place(7, 10, 9, {.move = 3, .movesLeft = 3});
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
  for (int key : {1, 5}) {
    SCOPED_TRACE(key);
    SetUp();
    typeKey = static_cast<int16_t>(key);
    messageTime = 5;
    enemyCol = 28;
    test::place(1, 12, 5, {.attack = 1, .defense = 1, .move = 2, .movesLeft = 0});  // one boat left
    test::place(5, 10, 9, {.move = 4, .movesLeft = 0});
    UnitTable[5].damage = DamagedOld;
    test::place(6, 26, 9, {.move = 2, .movesLeft = 0});
    test::place(7, 10, 5, {.move = 3, .movesLeft = 0});
    // Sweep 1: slot 1 east and stop; the damaged destroyer is not offered;
    // the carrier rams the battleship; the cruiser steps north-east.
    // After Y everyone is back: slot 1 stops, the destroyer runs its four
    // points, the cruiser finds slot 1's start hex taken and goes north-east.
    begin(
        "60"
        "6"
        "90"
        "Y"
        "0"
        "6666"
        "690"
        "N");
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
}

TEST_F(FleetMoveTest, ARedoPutsBackTheLastSlotAndLeavesTheFortsAlone) {
  // Game type 2: the carrier of slot 18, the last slot in use, is put back;
  // the forts keep their hexes and digits.
  gameType = 2;
  unitCount = 18;
  messageTime = 5;
  test::place(9, 30, 7, {.attack = 6, .defense = 1, .range = 8});
  test::place(10, 30, 11, {.attack = 6, .defense = 1, .range = 8});
  test::place(18, 10, 9, {.move = 2, .movesLeft = 2});
  begin(
      "60"
      "Y"
      "0"
      "N");
  moveCommand();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(18, 10, 9);
  EXPECT_EQ(Board[30][7], 25);
  EXPECT_EQ(Board[30][11], 25);
  expectOccupantsOnlyUnderUnits();
}

// The put-back of a redo leaves on each start hex the marks that steps onto
// it leave, whatever the order in which the units leave and take the hexes:
// here each unit's start hex is where the other stands, or both start on one
// hex. Nobody is offered before the question; after Y each unit stops at once.
TEST_F(FleetMoveTest, ARedoMarksEveryStartHexAsAStepWould) {
  struct Unit {
    int slot, c, r, startC, startR;
  };
  struct Case {
    const char* name;
    Unit first, second;
    std::vector<std::pair<std::pair<int, int>, int>> board;  // elements after the redo
  };
  const Case cases[] = {
      {"each on the other's start hex", {1, 10, 5, 12, 5}, {7, 12, 5, 10, 5}, {{{10, 5}, 25}, {{12, 5}, 15}}},
      {"one on the other's start hex",
       {1, 10, 5, 12, 5},
       {7, 12, 5, 14, 5},
       {{{10, 5}, 5}, {{12, 5}, 15}, {{14, 5}, 25}}},
      {"two squadrons on one start hex",
       {1, 10, 5, 12, 5},
       {2, 14, 5, 12, 5},
       {{{10, 5}, 5}, {{12, 5}, 25}, {{14, 5}, 5}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    messageTime = 5;
    for (const Unit& u : {k.first, k.second}) {
      test::place(u.slot, u.c, u.r, {.move = 2});
      UnitTable[u.slot].startCol = static_cast<int16_t>(u.startC);
      UnitTable[u.slot].startRow = static_cast<int16_t>(u.startR);
    }
    begin(
        "Y"
        "00"
        "N");
    moveCommand();
    EXPECT_EQ(run().feed.next, run().feed.script.size());
    for (const Unit& u : {k.first, k.second}) expectAt(u.slot, u.startC, u.startR);
    for (const auto& [hex, value] : k.board)
      EXPECT_EQ(Board[hex.first][hex.second], value) << hex.first << "," << hex.second;
  }
}

// Once the headquarters has fallen its hex is open sea: a unit may enter it,
// and the end of the next enemy attack phase leaves the hex its mark, so no
// second unit can enter it while the first stands there.
TEST_F(FleetMoveTest, NoUnitEntersTheFallenHeadquartersHexWhileAnotherStandsThere) {
  struct Case {
    int there, entering;
  };
  for (Case k : {Case{1, 2}, Case{1, 7}, Case{7, 1}, Case{6, 5}}) {
    SCOPED_TRACE(std::to_string(k.there) + " there, " + std::to_string(k.entering) + " entering");
    SetUp();
    hqIntact = 0;
    Board[44][9] = Sea;
    test::place(k.there, 42, 9, {.move = 2, .movesLeft = 2});
    test::place(k.entering, 43, 10, {.move = 2, .movesLeft = 2});
    // The first steps onto the hex and stops; the second stops at once.
    begin(k.there < k.entering ? "600" : "060");
    moveCommand();
    ASSERT_EQ(Board[44][9], Sea + 10 * (unitKindOf(k.there) == Submarine ? 1 : 2));
    enemyAttackPhase();
    EXPECT_EQ(Board[44][9], Sea + 10 * (unitKindOf(k.there) == Submarine ? 1 : 2));
    // The second tries the hex north-east of it and is refused.
    UnitTable[k.entering].movesLeft = 2;
    begin("90");
    std::int64_t before = now();
    moveCommand();
    EXPECT_EQ(now() - before, 1'000'000);  // the refusal's pause
    expectAt(k.there, 44, 9);
    expectAt(k.entering, 43, 10);
    EXPECT_EQ(Board[44][9], Sea + 10 * (unitKindOf(k.there) == Submarine ? 1 : 2));
  }
}

TEST_F(FleetMoveTest, RedoQuestionTimesOutAtItsLastTick) {
  // Every poll that finds neither Y nor N counts, every 20th is a tick, and
  // the answer is N once the ticks reach 1500 x sqrt(message time): 1500,
  // 2122 (2121.3), 3000, 4243 (4242.6) ticks for 1, 2, 4, 8, so the question
  // times out at the poll that makes 20 times as many. The Y after n empty
  // polls is read at poll n + 1: before the timeout only when n is below
  // that. At 9 nothing times out. The empty polls come as the script's
  // {wait} runs, split around ticks and around the timeout.
  struct Limit {
    int messageTime;
    std::int64_t timeoutPoll;  // 0: none
  };
  for (Limit limit :
       {Limit{1, 20 * 1500}, Limit{2, 20 * 2122}, Limit{4, 20 * 3000}, Limit{8, 20 * 4243}, Limit{9, 0}}) {
    const int p = static_cast<int>(limit.timeoutPoll ? limit.timeoutPoll : 20 * 4500);
    const std::vector<std::vector<int>> cases = {
        {p - 1},
        {p},
        {p + 1},
        {p + 1000},
        {10 * p},
        {1, p - 2},
        {1, p - 1},
        {19, p - 20},
        {20, p - 21},
        {21, p - 21},
        {p - 20, 19},
        {p - 20, 20},
        {p - 1, 1},
        {p - 1, 500},
        {p / 2, p / 2 - 1},
        {p / 2, p / 2},
        {p - 2, 1, 1, 1},
        {0, p - 1},
    };
    for (const std::vector<int>& waits : cases) {
      std::string script = "0";  // the only unit stops: the question is asked
      std::int64_t emptyPolls = 0;
      for (int n : waits) {
        script += "{wait " + std::to_string(n) + "}";
        emptyPolls += n;
      }
      SCOPED_TRACE(testing::Message() << "message time " << limit.messageTime << ", " << script);
      SetUp();
      messageTime = static_cast<int16_t>(limit.messageTime);
      test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
      begin(script + "Y0N");  // Y: the unit is commanded again and stops, N to the second question
      const std::int64_t before = now();
      moveCommand();
      EXPECT_EQ(redoMode, 0);
      if (limit.timeoutPoll && emptyPolls >= limit.timeoutPoll) {
        EXPECT_EQ(run().feed.emptyPollsSinceKey, limit.timeoutPoll);
        EXPECT_EQ(now() - before, limit.timeoutPoll * 200);
        EXPECT_EQ(redoWaitTicks * std::int64_t{20} + redoWaitPolls, limit.timeoutPoll);
        EXPECT_EQ(recordedScript(), "0{wait " + std::to_string(limit.timeoutPoll) + "}\n");  // the Y is never read
      } else {
        EXPECT_EQ(now() - before, emptyPolls * 200);
        EXPECT_EQ(recordedScript(), "0{wait " + std::to_string(emptyPolls) + "}Y0N\n");
      }
    }
  }
}

TEST_F(FleetMoveTest, ARunEndedDuringTheRedoQuestionLeavesItsPollsCounted) {
  // The script is used up at the poll after its wait: the polls before it
  // are counted, in ticks of 20, as they were made; a key other than Y or N
  // counts as a poll; message time 9 counts nothing.
  struct Case {
    int messageTime;
    const char* keys;
    int ticks, polls;
  };
  for (Case k : {Case{2, "0{wait 30017}", 1500, 17}, Case{2, "0{wait 39}x{wait 1}", 2, 1}, Case{1, "0{wait 3}", 0, 3},
                 Case{9, "0{wait 30017}", 0, 0}}) {
    SCOPED_TRACE(k.keys);
    SetUp();
    messageTime = static_cast<int16_t>(k.messageTime);
    test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
    begin(k.keys);
    EXPECT_THROW(moveCommand(), ProgramEnd);
    EXPECT_EQ(redoWaitTicks, k.ticks);
    EXPECT_EQ(redoWaitPolls, k.polls);
  }
}

TEST_F(FleetMoveTest, EveryRedoQuestionWaitsItsFullTime) {
  // Y after 20010 polls of the first question; the second one still waits
  // 20 x 1500 polls.
  messageTime = 1;
  test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
  begin("0{wait 20010}Y0{wait 100000}");
  moveCommand();
  EXPECT_EQ(run().feed.emptyPollsSinceKey, 20 * 1500);
  EXPECT_EQ(redoMode, 0);
}

TEST_F(FleetMoveTest, RedoQuestionHasNoLimitAtNineAndIsNotAskedAtZero) {
  messageTime = 9;
  test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
  begin("0{wait 150000}N");
  moveCommand();
  EXPECT_EQ(run().feed.next, run().feed.script.size());  // the N was waited for

  SetUp();
  test::place(1, 10, 5, {.move = 2, .movesLeft = 2});
  begin("0");
  EXPECT_NO_THROW(moveCommand());
}

TEST_F(FleetMoveTest, DestroyerPhaseGivesSoundDestroyersThreeSteps) {
  test::place(5, 10, 5, {.move = 4, .movesLeft = 0});
  test::place(8, 10, 9, {.move = 4, .movesLeft = 4});
  UnitTable[8].damage = DamagedOld;
  test::place(7, 10, 13, {.move = 3, .movesLeft = 2});
  test::place(15, 30, 5, {.defense = 0, .move = 4, .movesLeft = 7, .marked = false});  // sunk
  gameType = 2;
  unitCount = 18;
  begin("666");  // the damaged destroyer, the cruiser and the sunk one are not offered
  destroyerMovePhase();
  EXPECT_EQ(UnitTable[15].movesLeft, 7);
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
  test::place(5, 10, 5, {.move = 4, .movesLeft = 0});
  test::place(8, 10, 9, {.move = 4, .movesLeft = 0});
  test::place(7, 10, 13, {.move = 3, .movesLeft = 0});
  UnitTable[5].damage = UnitTable[8].damage = DamagedOld;
  begin(
      "Y"
      "6666"
      "0"
      "N");  // nobody offered, yet the question comes
  destroyerMovePhase();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(5, 18, 5);
  expectAt(8, 10, 9);
  EXPECT_EQ(UnitTable[7].movesLeft, 3);  // put back, but not offered
}

TEST_F(FleetMoveTest, FreePlacementGivesNinetyNinePointsAndPutsNothingBack) {
  for (int key : {6, 7, 9}) {
    SCOPED_TRACE(key);
    SetUp();
    gameType = static_cast<int16_t>(key - 5);
    typeKey = static_cast<int16_t>(key);
    unitCount = static_cast<int16_t>(gameType * 10 - 2);
    messageTime = 5;
    test::place(1, 10, 5, {.move = 2, .movesLeft = 0});
    test::place(7, 10, 9, {.move = 3, .movesLeft = 0});
    if (gameType > 1) test::place(9, 20, 5, {.move = 0, .movesLeft = 0});
    // Slot 1 takes three steps on a move of 2; after Y nothing is put back
    // and slot 1, stopped with 0, is offered again without points.
    begin(
        "6660"
        "60"
        "Y"
        "60"
        "0"
        "N");
    std::int64_t before = now();
    freePlacement();
    EXPECT_EQ(run().feed.next, run().feed.script.size());
    expectAt(1, 16, 5);
    expectAt(7, 12, 9);
    EXPECT_EQ(now() - before, 1'000'000);  // the step without points was refused
    if (gameType > 1) {
      expectAt(9, 20, 5);
      EXPECT_EQ(UnitTable[9].movesLeft, 0);
    }
    EXPECT_EQ(typeKey, gameType);
    expectOccupantsOnlyUnderUnits();
  }
}

TEST_F(FleetMoveTest, FreePlacementRamsTheBattleshipBeforeItsFirstMove) {
  typeKey = 6;
  test::place(1, 26, 9, {.move = 2, .movesLeft = 0});
  enemyCol = 28;
  begin("6");
  freePlacement();
  EXPECT_EQ(UnitTable[1].defense, 0);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, 27);
  EXPECT_EQ(Board[28][9], Sea);
  EXPECT_EQ(typeKey, 1);
}

TEST_F(FleetMoveTest, CommandPanelFooterAndRedoQuestionAsShown) {
  for (int key : {1, 5, 6}) {  // movement phases, and free placement
    SCOPED_TRACE(key);
    SetUp();
    messageTime = 5;
    typeKey = static_cast<int16_t>(key);
    test::place(7, 20, 9, {.attack = 4, .defense = 3, .range = 2, .move = 3, .movesLeft = 3});
    begin("0N");
    buildSprites();
    test::fillScreen();
    std::vector<test::Screen> shots;
    test::keepScreensAtKeyWaits(shots);
    moveCommand();
    ASSERT_EQ(shots.size(), 2u);
    const test::Screen& offered = shots[0];
    const std::string full(80, '#');
    auto row = [](int from, const std::string& text, int to = 80) {
      std::string line = std::string(from, '#') + text;
      int width = 0;  // columns of text, two for a character of more than one byte
      for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x80)
          ++width;
        else if (ch >= 0xC0)
          width += 2;
      }
      line += std::string(std::max(0, to - from - width), '#');
      return line.erase(line.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(offered.lines[0], full);
    EXPECT_EQ(offered.lines[1], full);
    EXPECT_EQ(offered.lines[2], row(58, "       巡洋艦 は    "));
    EXPECT_EQ(offered.lines[3], full);
    EXPECT_EQ(offered.lines[4], row(59, " どちらへ行きますか ?"));
    EXPECT_EQ(offered.lines[5], row(60, "( 保留は Hit 5 Key"));
    EXPECT_EQ(offered.lines[6], row(62, "停止は Hit 0 Key )"));
    EXPECT_EQ(offered.lines[7], full);
    EXPECT_EQ(offered.lines[8], row(60, "Hit   7    9"));
    EXPECT_EQ(offered.lines[9], row(65, "4      6"));
    EXPECT_EQ(offered.lines[10], row(66, "1    3   Key"));
    EXPECT_EQ(offered.lines[11], full);
    EXPECT_EQ(offered.lines[12], row(61, " 3    移動力\u3000     "));
    EXPECT_EQ(offered.lines[13], row(61, " 4    攻撃力\u3000     "));
    EXPECT_EQ(offered.lines[14], row(61, " 3    防御力     \u3000"));
    EXPECT_EQ(offered.lines[15], row(61, " 2    射程距離"));
    for (int r = 16; r <= 22; ++r) EXPECT_EQ(offered.lines[r], full) << r;
    EXPECT_EQ(offered.lines[23], row(19, "Z Key ですべて終了"));
    EXPECT_EQ(offered.color(19, 23), 7);
    EXPECT_EQ(offered.color(65, 2), 6);
    for (auto [c, r] : {std::pair{59, 4}, {60, 5}, {62, 6}, {60, 8}, {65, 9}, {66, 10}, {61, 12}, {64, 15}}) {
      EXPECT_EQ(offered.color(c, r), 6) << c << "," << r;
    }
    // The star between the key digits, in yellow, and nothing beyond its ends.
    const std::uint32_t yellow = graphicsColor(13);
    for (auto [x, y] : {std::pair{536, 171}, {566, 171}, {541, 153}, {561, 189}, {561, 153}, {541, 189}, {551, 171}}) {
      EXPECT_EQ(offered.pixel(x, y), yellow) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{535, 171}, {567, 171}, {541, 152}, {561, 190}, {561, 152}, {541, 190}}) {
      EXPECT_NE(offered.pixel(x, y), yellow) << x << "," << y;
    }
    // The unit shows Commanded on its hex and in the panel; the battleship is
    // put on its hex again, except in free placement.
    const std::uint32_t blue = graphicsColor(3), red = graphicsColor(5);
    EXPECT_EQ(offered.pixel(cellX(20) + 1, cellY(9) + 10), blue);
    EXPECT_EQ(offered.pixel(486 + 1, 32 + 10), blue);
    EXPECT_EQ(offered.pixel(486, 32), graphicsColor(11));
    EXPECT_EQ(offered.pixel(485, 32 + 10), graphicsColor(15));
    EXPECT_EQ(offered.pixel(507, 32 + 10), graphicsColor(15));
    EXPECT_EQ(offered.pixel(491, 52), graphicsColor(11));  // the image put 21 by 21
    EXPECT_EQ(offered.pixel(506, 40), graphicsColor(11));
    EXPECT_EQ(offered.pixel(491, 31), graphicsColor(15));
    EXPECT_EQ(offered.pixel(491, 53), graphicsColor(15));
    EXPECT_EQ(offered.pixel(cellX(30) + 5, cellY(9) + 12) == red, key <= 5);
    if (key <= 5) {  // put 21 pixels wide: figure column 15 at x 16, where column 16 has a pixel
      EXPECT_EQ(offered.pixel(cellX(30) + 16, cellY(9) + 7), graphicsColor(11));
      EXPECT_EQ(offered.pixel(cellX(30), cellY(9) + 10), 0u);  // its frame drawn over it
    }
    EXPECT_EQ(offered.pixel(cellX(30) + 5, cellY(9) - 1), graphicsColor(15));
    EXPECT_EQ(offered.pixel(cellX(30) - 1, cellY(9) + 5), graphicsColor(15));
    EXPECT_EQ(offered.pixel(cellX(30) + 5, cellY(9) + 21), graphicsColor(15));
    EXPECT_EQ(offered.pixel(cellX(30) + 21, cellY(9) + 5), graphicsColor(15));

    // The redo question: the panel cleared, the footer gone.
    const test::Screen& question = shots[1];
    EXPECT_EQ(question.lines[0], full);
    EXPECT_EQ(question.lines[1], std::string(53, '#'));
    EXPECT_EQ(question.lines[4], std::string(53, '#') + "       やりなおしますか ?");
    EXPECT_EQ(question.lines[6], std::string(53, '#') + "           Hit Y - N Key");
    EXPECT_EQ(question.lines[16], std::string(53, '#'));
    EXPECT_EQ(question.lines[17], full);
    EXPECT_EQ(question.lines[23], std::string(15, '#') + std::string(25, ' ') + std::string(40, '#'));
    EXPECT_EQ(question.color(60, 4), 3);
    EXPECT_EQ(question.color(64, 6), 3);
    for (auto [x, y] : {std::pair{480, 20}, {630, 300}, {480, 300}, {630, 20}}) {
      EXPECT_EQ(question.pixel(x, y), 0u) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{479, 20}, {631, 300}, {480, 19}, {630, 301}}) {
      EXPECT_EQ(question.pixel(x, y), graphicsColor(15)) << x << "," << y;
    }
    // Made final: the unit Ready, the line of row 8 from column 53 cleared.
    EXPECT_EQ(pixel(cellX(20) + 1, cellY(9) + 10), yellow);
    EXPECT_EQ(test::dumpLines()[8], std::string(53, '#'));
  }
}

TEST_F(FleetMoveTest, PlayerMovePhaseGivesSoundUnitsTheirMoves) {
  // A damaged squadron keeps the point left over from an earlier command;
  // a sound squadron of one boat gets its two; a damaged destroyer keeps
  // none; a sound carrier gets its two; a sunk cruiser is not offered. Each
  // is stopped with 0.
  test::place(1, 10, 5, {.move = 2, .movesLeft = 1, .damage = DamagedOld});
  test::place(2, 14, 5, {.attack = 1, .defense = 1, .move = 2, .movesLeft = 0});  // one boat
  test::place(5, 10, 7, {.move = 4, .movesLeft = 0, .damage = DamagedNew});
  test::place(6, 10, 9, {.move = 2, .movesLeft = 0});
  test::place(7, 10, 11, {.defense = 0, .move = 3, .movesLeft = 0, .marked = false});
  test::place(8, 10, 13, {.move = 4, .movesLeft = 0});  // the last slot in use
  begin("0000");
  buildSprites();
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  playerMovePhase();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].lines[2].substr(53), std::string(12, ' ') + "潜水艦 は    ##");
  EXPECT_EQ(shots[0].lines[12].substr(53), "         1    移動力\u3000");
  EXPECT_EQ(shots[1].lines[2].substr(53), std::string(12, ' ') + "潜水艦 は    ##");
  EXPECT_EQ(shots[1].lines[12].substr(53), "         2    移動力\u3000");
  EXPECT_EQ(shots[2].lines[2].substr(53), std::string(12, ' ') + "航空母艦 は  ##");
  EXPECT_EQ(shots[2].lines[12].substr(53), "         2    移動力\u3000");
  EXPECT_EQ(shots[3].lines[12].substr(53), "         4    移動力\u3000");
  EXPECT_EQ(UnitTable[5].movesLeft, 0);
  EXPECT_EQ(UnitTable[7].movesLeft, 0);
  EXPECT_EQ(run().feed.next, run().feed.script.size());

  // The header, the panel cleared from column 53 to 77 in rows 2 to 15, and
  // the battleship beside the equipment panel.
  const test::Screen& first = shots[0];
  EXPECT_EQ(first.lines[0], std::string(59, '#') + "味方艦隊 移動フェイズ");
  EXPECT_EQ(first.color(59, 0), 7);
  EXPECT_EQ(first.lines[1], std::string(80, '#'));
  EXPECT_EQ(first.lines[3], std::string(53, '#') + std::string(25, ' ') + "##");
  EXPECT_EQ(first.lines[11], std::string(53, '#') + std::string(25, ' ') + "##");
  EXPECT_EQ(first.lines[15], std::string(53, '#') + std::string(8, ' ') + " 0    射程距離   ##");
  EXPECT_EQ(first.lines[16], std::string(80, '#'));
  EXPECT_EQ(first.pixel(390, 383), graphicsColor(5));  // row 8 of its figure
  EXPECT_EQ(first.pixel(391, 383), graphicsColor(11));
  EXPECT_EQ(first.pixel(389, 383), graphicsColor(15));
  EXPECT_EQ(first.pixel(393, 382), graphicsColor(5));  // row 7
  EXPECT_EQ(first.pixel(390, 374), graphicsColor(15));
  EXPECT_EQ(first.pixel(411, 380), graphicsColor(15));
  EXPECT_NE(first.pixel(410, 380), graphicsColor(15));
  // Afterwards rows 0 to 16 are clear from column 53.
  std::vector<std::string> lines = test::dumpLines();
  for (int r = 0; r <= 16; ++r) EXPECT_EQ(lines[r], std::string(53, '#')) << r;
  EXPECT_EQ(lines[17], std::string(80, '#'));
}

TEST_F(FleetMoveTest, DestroyerPhaseScreen) {
  EnemyEquipment[Missile].count = 2;
  test::place(5, 10, 5, {.move = 4});
  test::place(8, 10, 9, {.move = 4, .movesLeft = 4, .damage = DamagedOld});
  begin("0");
  buildSprites();
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  destroyerMovePhase();
  ASSERT_EQ(shots.size(), 1u);
  const test::Screen& s = shots[0];
  EXPECT_EQ(s.lines[0], std::string(59, '#') + "駆逐艦 移動フェイズ\u3000");
  EXPECT_EQ(s.color(59, 0), 6);
  for (int r : {1, 3, 7, 11, 16}) EXPECT_EQ(s.lines[r], std::string(55, '#')) << r;
  EXPECT_EQ(s.lines[17], std::string(80, '#'));
  EXPECT_EQ(s.lines[18], std::string(61, '#') + std::string(15, ' ') + "射程");
  EXPECT_EQ(s.lines[19], std::string(58, '#') + "  2   対艦ミサイル  5");
  EXPECT_EQ(s.lines[21], std::string(58, '#') + "  0   副砲\u3000\u3000\u3000    2");
  EXPECT_EQ(s.lines[23], std::string(19, '#') + "Z Key ですべて終了" + std::string(21, '#') + " 30   推進機" +
                             std::string(9, ' ') + "#");
  EXPECT_EQ(s.lines[22], std::string(48, '#') + "敵艦 装備#  0   爆雷発射機    1");
  EXPECT_EQ(s.color(19, 23), 7);  // the footer, after the header's colour 6
  for (auto [c, r] : {std::pair{48, 22}, {76, 18}, {60, 19}, {64, 19}, {78, 19}, {60, 23}, {64, 23}}) {
    EXPECT_EQ(s.color(c, r), 6) << c << "," << r;
  }
  for (auto [x, y] : {std::pair{480, 20}, {634, 360}, {480, 360}, {634, 20}})
    EXPECT_EQ(s.pixel(x, y), 0u) << x << "," << y;
  for (auto [x, y] : {std::pair{479, 20}, {635, 360}, {480, 19}, {634, 361}}) {
    EXPECT_EQ(s.pixel(x, y), graphicsColor(15)) << x << "," << y;
  }
  EXPECT_EQ(s.pixel(390, 383), graphicsColor(5));  // the battleship beside the equipment
  EXPECT_EQ(s.pixel(391, 383), graphicsColor(11));
  EXPECT_EQ(s.pixel(411, 380), graphicsColor(15));  // 21 pixels wide
  // The damaged destroyer is drawn like a sound one, and not offered.
  EXPECT_EQ(s.pixel(cellX(10) + 3, cellY(9) + 10), graphicsColor(13));
  EXPECT_EQ(s.lines[12].substr(55, 9), std::string(7, ' ') + "3 ");  // the sound one's three steps
}

TEST_F(FleetMoveTest, FreePlacementGivesEveryShipRowNinetyNinePoints) {
  gameType = 2;
  typeKey = 7;
  unitCount = 18;
  test::place(1, 10, 5, {.move = 2});
  for (int u : {9, 10}) test::place(u, 30, u == 9 ? 7 : 11, {.move = 0, .movesLeft = 5});
  UnitTable[19].movesLeft = 5;  // beyond the slots in use
  begin("Z");
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  freePlacement();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].lines[0].substr(59), "艦船自由配置モード");
  EXPECT_EQ(shots[0].lines[12], std::string(61, ' ') + " 99   移動力\u3000");
  EXPECT_EQ(shots[0].color(59, 0), 7);
  for (int u = 1; u <= 18; ++u) {
    EXPECT_EQ(UnitTable[u].movesLeft, (u == 9 || u == 10) ? 5 : 99) << u;
  }
  EXPECT_EQ(UnitTable[19].movesLeft, 5);
  EXPECT_EQ(typeKey, 2);
}

TEST_F(FleetMoveTest, FortsShowFinishedThroughoutAndShipsReadyAfterwards) {
  gameType = 2;
  unitCount = 18;
  test::place(9, 30, 7, {.attack = 6, .defense = 1, .range = 8});
  test::place(10, 30, 11, {.attack = 6, .defense = 1, .range = 8});
  test::place(7, 20, 9, {.move = 3, .movesLeft = 3});
  begin("0");
  buildSprites();
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  moveCommand();
  ASSERT_EQ(shots.size(), 1u);
  const std::uint32_t finished = graphicsColor(7), ready = graphicsColor(13);
  for (int u : {9, 10}) {
    EXPECT_EQ(shots[0].pixel(cellX(30) + 8, cellY(UnitTable[u].row) + 8), finished) << u;
    EXPECT_EQ(pixel(cellX(30) + 8, cellY(UnitTable[u].row) + 8), finished) << u;
  }
  EXPECT_EQ(pixel(cellX(20) + 8, cellY(9) + 12), ready);
  EXPECT_EQ(UnitTable[9].startCol, 30);
}

TEST_F(FleetMoveTest, ARefusalLeavesItsFirstColumnBeforeThePromptAgain) {
  // " そちらへは いけません" from column 58 in colour 3; the prompt, one
  // column to the right in colour 6, covers all but its leading blank.
  Board[22][9] = Land;
  test::place(7, 20, 9, {.move = 2, .movesLeft = 2});
  begin("60");
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  moveCommand();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].lines[4], std::string(59, '#') + " どちらへ行きますか ?");
  EXPECT_EQ(shots[1].lines[4], std::string(58, '#') + "  どちらへ行きますか ?");
  EXPECT_EQ(shots[1].color(58, 4), 3);
  EXPECT_EQ(shots[1].color(59, 4), 6);
  EXPECT_EQ(shots[1].color(61, 4), 6);
}

TEST_F(FleetMoveTest, AHoldDuringARedoStartsTheRedoOver) {
  // Sweep 1: slot 1 east and stop, slot 7 stops. After Y both are back;
  // slot 1 steps east and holds, slot 7 stops: the restart puts both back
  // again with full points, and both are offered once more.
  messageTime = 5;
  test::place(1, 10, 5, {.move = 2});
  test::place(7, 10, 9, {.move = 3});
  UnitTable[1].movesLeft = 2;
  UnitTable[7].movesLeft = 3;
  begin(
      "60"
      "0"
      "Y"
      "65"
      "0"
      "0"
      "0"
      "N");
  buildSprites();
  clearScreen(0, 0);
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  moveCommand();
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  expectAt(1, 10, 5);
  expectAt(7, 10, 9);
  ASSERT_EQ(shots.size(), 10u);
  EXPECT_EQ(shots[7].lines[12].substr(61, 3), " 2 ");  // slot 1 offered again with both points
  // Put back, slot 7 shows Ready on its start hex while slot 1 is offered.
  EXPECT_EQ(shots[4].pixel(cellX(10) + 8, cellY(9) + 12), graphicsColor(13));
  EXPECT_EQ(shots[7].pixel(cellX(10) + 8, cellY(9) + 12), graphicsColor(13));
  expectOccupantsOnlyUnderUnits();
}
