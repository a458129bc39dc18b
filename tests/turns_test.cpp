// The end-of-game tests, the result screen and the replay, the hex frames,
// the message pauses and the equipment panel.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>

#include "enemy/phases.h"
#include "fleet/phases.h"
#include "game/frames.h"
#include "game/start.h"
#include "game/turns.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

std::vector<std::string> dumpLines() {
  std::vector<std::string> lines;
  std::istringstream in(textDump());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TurnsTest : public test::GameTest {
 protected:
  // A small game: two units, the battleship with one piece of each kind.
  void prepare(int missiles, int propulsion, int strength, int hq, int col) {
    gameType = 1;
    unitCount = 8;
    completeVictoryThreshold = 18;
    hqIntact = static_cast<int16_t>(hq);
    enemyCol = static_cast<int16_t>(col);
    enemyRow = 9;
    EnemyEquipment[Missile].count = static_cast<int16_t>(missiles);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(propulsion);
    UnitTable[7].attack = static_cast<int16_t>(strength);
    UnitTable[7].defense = strength > 0 ? 3 : 0;
    UnitTable[1].attack = 3;  // a lost squadron does not count
    UnitTable[1].defense = 0;
  }

  // The battleship alone on (col, row) of an open sea, in a game of this
  // type past its opening move: ready for whole turns.
  void battleshipAt(int type, int col, int row) {
    buildSprites();
    test::openSeaBoard();
    gameType = typeKey = static_cast<int16_t>(type);
    unitCount = static_cast<int16_t>(type * 10 - 2);
    completeVictoryThreshold = 18;
    openingDone = 1;
    enemyCol = static_cast<int16_t>(col);
    enemyRow = static_cast<int16_t>(row);
  }
};

}  // namespace

TEST_F(TurnsTest, GradesInTheOrderOfTheTests) {
  struct Case {
    int missiles, propulsion, strength, hq, col;
    const char* grade;  // null: no result, the turn goes on
    int color;
  } cases[] = {
      {1, 5, 0, 0, 20, "攻撃側完全勝利", 2},   // fleet gone, headquarters destroyed
      {1, 5, 4, 0, 2, "攻撃側勝利", 3},        // back at the west edge after destroying it
      {0, 0, 4, 0, 20, "攻撃側辛勝", 6},       // sunk on its way back
      {1, 5, 4, 1, 2, "防衛側辛勝", 4},        // turned back with the headquarters standing
      {0, 0, 0, 1, 2, "防衛側辛勝", 4},        // column 2 decides before the sinking
      {1, 0, 0, 1, 20, "防衛側辛勝", 4},       // no fleet, no propulsion
      {0, 0, 19, 1, 20, "防衛側完全勝利", 7},  // sunk, strength above the threshold
      {0, 0, 18, 1, 20, "防衛側勝利", 5},      // sunk, strength equal to the threshold
      {0, 0, 0, 1, 20, "防衛側辛勝", 4},       // sunk with no unit left: the eighth test
      {1, 5, 4, 1, 20, nullptr, 0},            // afloat, fleet left: the game goes on
      {1, 0, 4, 1, 20, nullptr, 0},
  };
  for (const Case& c : cases) {
    game::resetTables();
    begin("Y");
    prepare(c.missiles, c.propulsion, c.strength, c.hq, c.col);
    bool ended = runCombatChecks();
    SCOPED_TRACE(testing::Message() << c.missiles << c.propulsion << " " << c.strength << " " << c.hq << " " << c.col);
    EXPECT_EQ(enemyAfloat, c.missiles + c.propulsion > 0 ? 1 : 0);
    EXPECT_EQ(fleetStrength, c.strength);
    if (!c.grade) {
      EXPECT_FALSE(ended);
      EXPECT_EQ(grade, nullptr);
      continue;
    }
    EXPECT_TRUE(ended);
    EXPECT_STREQ(grade, c.grade);
    EXPECT_EQ(cell(62, 9).color, c.color);
  }
}

TEST_F(TurnsTest, LostFleetWithTheBattleshipOnAHexSeenBeforeForTheTenthCheckInARow) {
  struct Check {
    int col, row;
    bool ends;
  };
  // The fleet is gone, the headquarters stands and the battleship is afloat.
  const std::vector<Check> checks = {
      {20, 9, false}, {22, 9, false},                  // new hexes
      {20, 9, false}, {22, 9, false}, {20, 9, false},  // repeats 1..3
      {24, 9, false},                                  // a new hex starts again
      {20, 9, false}, {22, 9, false}, {24, 9, false}, {20, 9, false}, {22, 9, false},
      {24, 9, false}, {20, 9, false}, {22, 9, false}, {24, 9, false},  // repeats 1..9
      {20, 9, true},                                                   // the 10th
  };
  begin("");
  prepare(1, 5, 0, 1, 20);
  for (std::size_t i = 0; i < checks.size(); ++i) {
    enemyCol = static_cast<int16_t>(checks[i].col);
    enemyRow = static_cast<int16_t>(checks[i].row);
    EndReason end = EndReason::MainReturned;
    if (checks[i].ends) {
      end = test::endOf([] { runCombatChecks(); });  // the replay question waits
    } else {
      EXPECT_FALSE(runCombatChecks()) << "check " << i + 1;
    }
    EXPECT_EQ(grade != nullptr, checks[i].ends) << "check " << i + 1;
    if (checks[i].ends) {
      EXPECT_EQ(end, EndReason::ScriptEnded);
    }
  }
  EXPECT_STREQ(grade, "防衛側辛勝");
  EXPECT_EQ(cell(62, 9).color, 4);

  // Hexes are not noted while the fleet has strength left, nor once a new
  // game begins.
  for (bool fleetLeft : {true, false}) {
    game::resetTables();
    begin(fleetLeft ? "" : "1");
    prepare(1, 5, fleetLeft ? 4 : 0, 1, 20);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(runCombatChecks());
    if (!fleetLeft) {
      // newGameEntry, up to the menu, forgets the hexes noted so far.
      EXPECT_EQ(test::endOf([] { newGameEntry(); }), EndReason::ScriptEnded);
      prepare(1, 5, 0, 1, 20);
    } else {
      UnitTable[7].defense = 0;  // the last ship is lost
    }
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(runCombatChecks()) << fleetLeft << " " << i;
    EXPECT_EQ(grade, nullptr);
  }
}

// The battleship alone against a lost fleet: turns of the two enemy phases
// and the checks, on a prepared board, until a result. Returns the battleship's
// hex at every check.
std::vector<std::pair<int, int>> playBattleshipAlone() {
  std::vector<std::pair<int, int>> hexes;
  for (int turn = 0; turn < 100 && !grade; ++turn) {
    enemyMovePhase();
    enemyAttackPhase();
    hexes.emplace_back(enemyCol, enemyRow);
    test::endOf([] {
      if (!runCombatChecks()) throw ProgramEnd{EndReason::MainReturned};
    });
  }
  return hexes;
}

// The check at which a lost fleet's game ends: the 10th in a row that finds
// the battleship on a hex it stood on at an earlier check (1-based).
std::size_t checkThatEndsTheGame(const std::vector<std::pair<int, int>>& hexes) {
  std::set<std::pair<int, int>> seen;
  int repeats = 0;
  for (std::size_t i = 0; i < hexes.size(); ++i) {
    repeats = seen.insert(hexes[i]).second ? 0 : repeats + 1;
    if (repeats == 10) return i + 1;
  }
  return 0;
}

TEST_F(TurnsTest, GamesThatCouldNeverEndGetTheirResult) {
  struct Case {
    const char* what;
    int gameType, col, row;
    int counts[5];       // missiles, main guns, secondary guns, depth charges, propulsion
    bool boxedIn;        // land around (31, 8) and (32, 9)
    std::size_t endsAt;  // the check the rule gives
  } cases[] = {
      // Without guns and missiles it withdraws; on the west edge it stops only
      // with the headquarters fallen, so it steps back east: two moves a phase,
      // (3, 2) to (2, 3) and back, end every phase on (3, 2): a new hex, then
      // 10 repeats.
      {"west edge", 1, 3, 2, {0, 0, 0, 2, 15}, false, 11},
      // Fully armed, three moves a phase between the only two sea hexes: it
      // ends the phases on (32, 9) and (31, 8) by turns.
      {"boxed in", 5, 31, 8, {12, 8, 8, 8, 90}, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::resetTables();
    begin("");
    battleshipAt(c.gameType, c.col, c.row);
    if (c.boxedIn) {
      for (int col = 26; col <= 37; ++col)
        for (int row = 4; row <= 13; ++row) Board[col][row] = Land;
      Board[31][8] = Board[32][9] = Sea;
    }
    for (int k = Missile; k <= Propulsion; ++k) EnemyEquipment[k].count = static_cast<int16_t>(c.counts[k - 1]);
    std::vector<std::pair<int, int>> hexes = playBattleshipAlone();
    EXPECT_STREQ(grade, "防衛側辛勝");
    EXPECT_EQ(cell(62, 9).color, 4);
    EXPECT_EQ(hexes.size(), c.endsAt);
    EXPECT_EQ(checkThatEndsTheGame(hexes), hexes.size());
    EXPECT_EQ(hqIntact, 1);
    EXPECT_EQ(enemyAfloat, 1);
  }

  // A lost fleet does not save the headquarters: the battleship that reaches
  // it still wins completely.
  game::resetTables();
  begin("");
  battleshipAt(1, 36, 9);
  for (int k = Missile; k <= Propulsion; ++k) EnemyEquipment[k].count = 30;
  playBattleshipAlone();
  EXPECT_STREQ(grade, "攻撃側完全勝利");
  EXPECT_EQ(hqIntact, 0);
}

TEST_F(TurnsTest, ARunOfAGameThatCouldNeverEndStopsOnItsOwn) {
  // The west-edge game above, as the program plays it: with message time 0
  // it reads no key until the replay question, where the used-up script ends
  // the run and the dumps can be written.
  battleshipAt(1, 3, 2);
  EnemyEquipment[DepthCharge].count = 2;
  EnemyEquipment[Propulsion].count = 15;
  runProgram([] { turnLoop(); });
  EXPECT_EQ(run().endReason, EndReason::ScriptEnded);
  EXPECT_STREQ(grade, "防衛側辛勝");
  EXPECT_EQ(dumpLines()[9].substr(62), "防衛側辛勝");
}

TEST_F(TurnsTest, BattleshipStrippedByRammingWithNobodyInRangeEndsWithEveryCountAtZero) {
  // The battleship, left with one propulsion unit, withdraws one hex to
  // (18, 9); a squadron of three boats rams it there: the count goes to -2.
  // Nobody is in range in the attack phase, so the turn's own check sets
  // the counts to 0 and decides.
  begin("66Z");
  battleshipAt(1, 20, 9);
  EnemyEquipment[Propulsion].count = 1;
  test::place(1, 14, 9, {.attack = 3, .defense = 3, .range = 1, .move = 3});
  test::place(8, 40, 15, {.attack = 2, .defense = 2, .range = 1, .move = 3});
  EXPECT_EQ(test::endOf([] { turnLoop(); }), EndReason::ScriptEnded);
  EXPECT_EQ(UnitTable[1].defense, 0);  // the squadron rammed
  EXPECT_STREQ(grade, "防衛側勝利");
  for (int k = Missile; k <= Propulsion; ++k) EXPECT_EQ(EnemyEquipment[k].count, 0) << k;
}

TEST_F(TurnsTest, ResultScreenAndReplayClearsTheTables) {
  begin("xY");
  prepare(1, 5, 4, 1, 2);
  Board[10][5] = 25;
  EXPECT_TRUE(runCombatChecks());
  std::vector<std::string> lines = dumpLines();
  EXPECT_EQ(lines[2].substr(60), "ノルザーグ ！");
  EXPECT_EQ(lines[5].substr(62), "全ゲーム終了");
  EXPECT_EQ(lines[9].substr(62), "防衛側辛勝");
  EXPECT_EQ(lines[23], "         もっとやりますか ?   Hit Y - N Key");
  // "x" was ignored, "Y" cleared the tables for the next game.
  EXPECT_EQ(Board[10][5], 0);
  EXPECT_EQ(UnitTable[7].attack, 0);
  EXPECT_EQ(EnemyEquipment[Missile].count, 0);
  EXPECT_EQ(completeVictoryThreshold, 18);  // settings are asked again, not cleared

  begin("n");
  prepare(1, 5, 4, 1, 2);
  EXPECT_EQ(test::endOf([] { runCombatChecks(); }), EndReason::EndProgram);
  EXPECT_EQ(textDump(), std::string(24, '\n'));
}

TEST_F(TurnsTest, SunkBattleshipLeavesTheWreckInItsHex) {
  buildSprites();
  begin("Y");
  prepare(0, 0, 4, 1, 20);
  runCombatChecks();
  int x = cellX(20), y = cellY(9);
  std::set<std::uint32_t> colours;
  for (int dy = 1; dy < 20; ++dy)
    for (int dx = 1; dx < 20; ++dx) colours.insert(pixel(x + dx, y + dy));
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0x00FFFF, 0xFF0000}));
  EXPECT_EQ(pixel(x + 10, y), 0u);             // the outline
  EXPECT_EQ(pixel(x + 10, y + 2), 0xFF0000u);  // row 2 of the wreck: x 7..10 (x = 10 set)
}

TEST_F(TurnsTest, WaitAnyKeyBlinksByPollCount) {
  // Every poll counts, from 0, and the count goes back to 0 after 3000:
  // "Hit Any Key" is printed at count 1 and blanked at 1500. The poll after
  // n empty ones (the one that reads the key, or finds the script used up)
  // so sees the prompt exactly when n mod 3001 lies in 1..1499. The empty
  // polls come as the script's {wait} runs, split in several ways around
  // the counts that print; the window has drawing still to show when the
  // wait begins, or has just been shown (then even the first polls go in a
  // run).
  auto shownAfter = [](std::int64_t emptyPolls) {
    const std::int64_t count = emptyPolls % 3001;
    return count >= 1 && count <= 1499;
  };
  // A run that begins right after a count that prints, or just before one,
  // must stop at it: the second {wait} of a split begins at count (first
  // + 1), where its first poll, which takes up the wait, leaves the count.
  const std::vector<std::vector<int>> cases = {
      {},           {0},         {1},          {2},       {1, 1},       {1, 300},    {1498},      {1499},
      {1, 1498},    {1500},      {1499, 1},    {1498, 2}, {1498, 300},  {1499, 300}, {1500, 300}, {1501},
      {1000, 1000}, {3000},      {3001},       {3002},    {2999, 3},    {2999, 300}, {3000, 1},   {3000, 300},
      {3001, 1},    {3001, 300}, {1500, 1502}, {3100},    {1499, 1603}, {4499, 300}, {4500},      {4501},
      {1, 4499},    {6001, 300}, {6002},       {6003},    {3002, 3001}, {9000},      {100, 3000}, {20000},
  };

  for (const std::vector<int>& waits : cases) {
    std::string script;
    std::int64_t emptyPolls = 0;
    for (int n : waits) {
      script += "{wait " + std::to_string(n) + "}";
      emptyPolls += n;
    }
    for (bool shownBefore : {false, true}) {
      for (bool key : {false, true}) {
        SCOPED_TRACE(testing::Message() << script << (key ? "k" : "") << (shownBefore ? ", window shown" : ""));
        begin(script + (key ? "k" : ""));
        if (shownBefore) {
          pause(2);  // longer than a frame: the picture is shown
          ASSERT_FALSE(window().dirty);
        }
        const std::int64_t start = run().virtualMicros;
        if (!key) {
          EXPECT_EQ(test::endOf([] { waitAnyKey(); }), EndReason::ScriptEnded);
          EXPECT_EQ(rowText(22).substr(24, 11), shownAfter(emptyPolls) ? "Hit Any Key" : std::string(11, ' '));
        } else {
          waitAnyKey();  // the key ends it and erases the prompt, wherever the blinking was
          EXPECT_EQ(rowText(22).substr(24, 12), std::string(12, ' '));
          EXPECT_EQ(window().textColorNumber, 4);
          EXPECT_EQ(recordedScript(), (emptyPolls ? "{wait " + std::to_string(emptyPolls) + "}" : "") + "k\n");
        }
        EXPECT_EQ(run().virtualMicros - start, emptyPolls * 200);  // an empty poll's 0.2 ms each, the key's none
      }
    }
  }
}

TEST_F(TurnsTest, MessagePausesFollowTheMessageTime) {
  struct Case {
    int messageTime;
    std::int64_t message, shortOne;  // microseconds of virtual time
  } cases[] = {{0, 0, 0}, {1, 500'000, 250'000}, {4, 2'000'000, 1'000'000}, {8, 4'000'000, 2'000'000}};
  for (const Case& c : cases) {
    begin("");
    messageTime = static_cast<int16_t>(c.messageTime);
    pauseLength = static_cast<int16_t>(c.messageTime ? c.messageTime * 50 : 123);
    std::int64_t t0 = run().platform->nowMicros();
    messagePause();
    std::int64_t t1 = run().platform->nowMicros();
    shortPause();
    std::int64_t t2 = run().platform->nowMicros();
    EXPECT_EQ(t1 - t0, c.message) << c.messageTime;
    EXPECT_EQ(t2 - t1, c.shortOne) << c.messageTime;
  }
  begin("ab");
  messageTime = 9;
  messagePause();  // waits for a key each
  shortPause();
  EXPECT_EQ(run().feed.next, 2u);
}

TEST_F(TurnsTest, FramesRedrawOutlineAndMinefieldMarks) {
  fillBox(0, 0, 0, 639, 383, 11);
  UnitTable[7] = UnitSlot{0, 20, 9, 0, 4, 3, 3, 2, 20, 9};
  Board[20][9] = 25 + 2;  // MineLowerLeft held by the hex, with a ship on it
  Board[19][9] = MineRight;
  Board[21][9] = MineRight;
  frameUnitCell(7);
  int x = cellX(20), y = cellY(9);
  EXPECT_EQ(pixel(x, y), 0u);  // outline
  EXPECT_EQ(pixel(x + 20, y + 20), 0u);
  EXPECT_EQ(pixel(x + 5, y + 18), 0u);   // lower-left mark at (10c-8.., 20r-2..)
  EXPECT_EQ(pixel(x - 2, y + 10), 0u);   // left edge mark
  EXPECT_EQ(pixel(x + 19, y + 10), 0u);  // right edge mark
  EXPECT_EQ(pixel(x + 10, y + 10), 0x00FFFFu);

  // A fort gets the outline only, even with a minefield beside it.
  fillBox(0, 0, 0, 639, 383, 11);
  UnitTable[9] = UnitSlot{0, 20, 9, 0, 6, 1, 0, 8, 20, 9};
  frameUnitCell(9);
  EXPECT_EQ(pixel(x, y), 0u);
  EXPECT_EQ(pixel(x + 19, y + 10), 0x00FFFFu);
  EXPECT_EQ(pixel(x + 5, y + 18), 0x00FFFFu);
}

TEST_F(TurnsTest, EquipmentPanelRightAlignsItsCounts) {
  EnemyEquipment[Missile].count = 6;
  EnemyEquipment[MainGun].count = 12;
  EnemyEquipment[SecondaryGun].count = 0;
  EnemyEquipment[DepthCharge].count = 8;
  EnemyEquipment[Propulsion].count = 105;
  showEnemyEquipment();
  std::vector<std::string> lines = dumpLines();
  EXPECT_EQ(lines[18], std::string(76, ' ') + "射程");
  // The range digit at column 78 lands inside the 16-column label.
  EXPECT_EQ(lines[19], std::string(58, ' ') + "  6   対艦ミサイル  5");
  EXPECT_EQ(lines[20], std::string(58, ' ') + " 12   主砲　　　　  3");
  EXPECT_EQ(lines[21], std::string(58, ' ') + "  0   副砲　　　    2");
  EXPECT_EQ(lines[22], std::string(48, ' ') + "敵艦 装備 " + "  8   爆雷発射機    1");
  EXPECT_EQ(lines[23], std::string(58, ' ') + "105   推進機");
}
