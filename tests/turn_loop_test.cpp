// Whole turns on small prepared states, driven by scripted keys: the order
// of the phases (seen through the header each key poll finds at (59, 0)),
// free placement in the first turn only, the slots that keep the destroyer
// phase running, and the checks that end a game after the enemy attack
// phase and after the player attack phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/frames.h"
#include "game/turns.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

// The phase headers and their text colours.
struct Header {
  std::string text;
  int color;
  friend bool operator==(const Header&, const Header&) = default;
};
std::ostream& operator<<(std::ostream& out, const Header& h) { return out << h.text << " (" << h.color << ")"; }

const Header kFreePlacement{"艦船自由配置モード", 7};
const Header kEnemyMove{"敵戦艦 移動フェイズ", 4};
const Header kEnemyAttack{"敵戦艦 攻撃フェイズ", 3};
const Header kPlayerMove{"味方艦隊 移動フェイズ", 7};
const Header kPlayerAttack{"味方艦隊 攻撃フェイズ", 5};
const Header kDestroyerMove{"駆逐艦 移動フェイズ\u3000", 6};

class TurnLoopTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    test::openSeaBoard();
    gameType = typeKey = 1;
    unitCount = 8;
    difficulty = 0;
    messageTime = 9;  // every message and the redo question wait for a key
    pauseLength = 450;
    completeVictoryThreshold = 18;
    openingDone = 1;
    enemyCol = 10;
    enemyRow = 9;
  }

  // The battleship's counts of missiles, main guns, secondary guns, depth
  // charges and propulsion units, with the strengths of every game.
  static void equip(std::array<int, 5> counts) {
    const int attack[] = {6, 4, 3, 1, 0}, defense[] = {3, 4, 3, 1, 1}, range[] = {5, 3, 2, 1, 0};
    for (int k = Missile; k <= Propulsion; ++k) {
      EquipmentRow& row = EnemyEquipment[k];
      row.count = static_cast<int16_t>(counts[k - 1]);
      row.eqAttack = static_cast<int16_t>(attack[k - 1]);
      row.eqDefense = static_cast<int16_t>(defense[k - 1]);
      row.eqRange = static_cast<int16_t>(range[k - 1]);
    }
  }

  // From now on every key poll notes the header at (59, 0) when it differs
  // from the one noted last.
  void watchHeaders() {
    headers_.clear();
    run().onKeyPoll = [this](bool) {
      std::string row = test::dumpLines()[0];
      if (row.size() <= 59) return;
      Header h{row.substr(59), cell(59, 0).color};
      if (headers_.empty() || !(headers_.back() == h)) headers_.push_back(h);
    };
  }

  // Runs the turn loop; true when it returned (a result and the replay
  // chosen), false when the key script ran out first.
  static bool loopReturns() {
    try {
      turnLoop();
      return true;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, EndReason::ScriptEnded);
      return false;
    }
  }

  static bool scriptUsedUp() { return run().feed.next == run().feed.script.size(); }

  std::vector<Header> headers_;
};

}  // namespace

TEST_F(TurnLoopTest, PhasesRunInTheirOrderAndFreePlacementOnlyInTheFirstTurn) {
  // The battleship, short of propulsion, withdraws one hex west onto a
  // destroyer and rams it (the move phase's pause waits for a key), then
  // its secondary gun fires at a unit in reach (the attack message waits);
  // the player's units are offered, asked and offered again, each ended
  // with Z.
  for (int key : {1, 5, 6}) {
    SCOPED_TRACE(key);
    SetUp();
    typeKey = static_cast<int16_t>(key);
    equip({0, 0, 1, 0, 10});
    test::place(5, 8, 9, {.attack = 2, .defense = 2, .range = 2, .move = 4});
    test::place(7, 9, 10, {.attack = 4, .defense = 3, .range = 2, .move = 3});
    test::place(6, 14, 9, {.attack = 3, .defense = 2, .range = 4, .move = 2});
    test::place(1, 30, 5, {.attack = 3, .defense = 3, .range = 1, .move = 2});
    test::place(8, 4, 9, {.attack = 2, .defense = 2, .range = 2, .move = 4});  // in reach of the next turn's shot
    begin(std::string(24, 'Z'));
    buildSprites();
    watchHeaders();
    bool battleshipShown = false;
    auto headersWatch = run().onKeyPoll;
    run().onKeyPoll = [&](bool waiting) {
      // At the first key wait (free placement, or the ram in the enemy move
      // phase) the battleship stands drawn on its hex.
      if (!battleshipShown && waiting) {
        battleshipShown = true;
        EXPECT_EQ(pixel(cellX(enemyCol) + 5, cellY(enemyRow) + 12), graphicsColor(5));
      }
      headersWatch(waiting);
    };
    EXPECT_FALSE(loopReturns());
    EXPECT_TRUE(battleshipShown);
    std::vector<Header> turn = {kEnemyMove, kEnemyAttack, kPlayerMove, kPlayerAttack, kDestroyerMove};
    if (key == 6) turn.insert(turn.begin(), kFreePlacement);
    ASSERT_GE(headers_.size(), turn.size() + 1);
    EXPECT_EQ(std::vector<Header>(headers_.begin(), headers_.begin() + static_cast<long>(turn.size())), turn);
    // The next turn opens with the enemy phases again, without free placement.
    EXPECT_EQ(headers_[turn.size()], kEnemyAttack);
    EXPECT_EQ(std::count(headers_.begin(), headers_.end(), kFreePlacement), key == 6 ? 1 : 0);
    EXPECT_EQ(typeKey, key == 6 ? gameType : key);
  }
}

TEST_F(TurnLoopTest, TheDestroyerPhaseRunsWhileADestroyerSlotIsAfloat) {
  // Quiet turns in game type 5: the battleship has no propulsion and one
  // missile out of reach of everything. No unit moves, so each movement
  // phase that runs asks the redo question, answered N.
  struct Case {
    int slot;
    int defense;
    bool runs;
  };
  const Case cases[] = {
      {5, 2, true},   {8, 2, true},   {15, 2, true},  {25, 2, true},  {28, 2, true},  {35, 2, true},
      {45, 2, true},  {48, 2, true},  {5, 0, false},  {48, 0, false}, {18, 2, false}, {38, 2, false},
      {6, 2, false},  {7, 2, false},  {16, 2, false}, {47, 2, false}, {46, 2, false}, {9, 2, false},
      {10, 2, false}, {40, 2, false}, {2, 2, false},  {44, 2, false}, {28, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << k.slot << " defence " << k.defense);
    SetUp();
    gameType = 5;
    unitCount = 48;
    equip({1, 0, 0, 0, 0});
    test::place(1, 40, 3, {.attack = 3});  // the strength that keeps the game going
    test::place(k.slot, 40, 15, {.attack = 2, .defense = k.defense});
    begin("NNNN");
    watchHeaders();
    EXPECT_FALSE(loopReturns());
    // Polls that find the same header as the one before are noted once.
    std::vector<Header> expected = {kPlayerMove};
    if (k.runs) expected = {kPlayerMove, kDestroyerMove, kPlayerMove, kDestroyerMove};
    EXPECT_EQ(headers_, expected);
  }
}

TEST_F(TurnLoopTest, TheChecksFollowTheEnemyAttackPhase) {
  // The battleship cannot leave column 2 (no propulsion) and the checks
  // after its attack phase find it at the west edge: a narrow defensive
  // victory before the player moves.
  enemyCol = 2;
  equip({1, 0, 0, 0, 0});
  test::place(1, 40, 3, {.attack = 3});
  begin("Y");
  watchHeaders();
  EXPECT_TRUE(loopReturns());
  EXPECT_STREQ(grade, "防衛側辛勝");
  EXPECT_TRUE(headers_.empty());
}

TEST_F(TurnLoopTest, ABattleshipStrippedByRammingSinksAfterThePlayerAttackPhase) {
  // The battleship withdraws to (8, 9) with its last propulsion unit and
  // nothing else; the player's ship steps twice west and rams it. Nobody
  // is in range in the attack phase; the checks after it find the
  // battleship sunk, before any destroyer phase. A squadron of three boats
  // takes the count to -2, which is first set to 0.
  struct Case {
    int slot;
    const char* script;  // the rammer's keys, the destroyer's stop, no redo, play again
  };
  for (Case k : {Case{7,
                      "0"
                      "44"
                      "N"
                      "Y"},
                 Case{1,
                      "44"
                      "0"
                      "N"
                      "Y"}}) {
    SCOPED_TRACE(k.slot);
    SetUp();
    equip({0, 0, 0, 0, 1});
    test::place(k.slot, 12, 9, {.attack = 4, .defense = 3, .range = 2, .move = 3});
    test::place(5, 40, 3, {.attack = 2, .defense = 2, .range = 2, .move = 4});
    begin(k.script);
    watchHeaders();
    EXPECT_TRUE(loopReturns());
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_STREQ(grade, "防衛側勝利");
    EXPECT_EQ(std::count(headers_.begin(), headers_.end(), kDestroyerMove), 0);
  }
}

TEST_F(TurnLoopTest, CountsBelowZeroAreSetToZeroAfterThePlayerAttackPhase) {
  // As above, but a depth-charge launcher is left: the game goes on, and
  // the destroyer phase finds the propulsion count at 0, not at -2.
  equip({0, 0, 0, 1, 1});
  test::place(1, 12, 9, {.attack = 3, .defense = 3, .range = 1, .move = 2});
  test::place(5, 40, 3, {.attack = 2, .defense = 2, .range = 2, .move = 4});
  begin(
      "44"
      "0"
      "N"
      "Z");
  std::vector<int> propulsionSeen;
  run().onKeyPoll = [&](bool) {
    std::string header = test::dumpLines()[0];
    if (header.size() > 59 && header.substr(59) == kDestroyerMove.text)
      propulsionSeen.push_back(EnemyEquipment[Propulsion].count);
  };
  EXPECT_FALSE(loopReturns());
  ASSERT_FALSE(propulsionSeen.empty());
  EXPECT_EQ(propulsionSeen.front(), 0);
  EXPECT_EQ(EnemyEquipment[DepthCharge].count, 1);  // what is left stays
  EXPECT_EQ(UnitTable[1].defense, 0);
}

TEST_F(TurnLoopTest, ATurnOpensWithThePanelClearedAndTheFortsReady) {
  // As in the phase order: the withdrawal's ram makes the enemy move phase
  // wait for a key. Game type 2: two forts, drawn Finished by the last
  // movement command, and a cruiser drawn Finished too.
  gameType = 2;
  unitCount = 18;
  equip({0, 0, 1, 0, 10});
  test::place(5, 8, 9, {.attack = 2, .defense = 2, .range = 2, .move = 4});
  test::place(9, 36, 7, {.attack = 6, .defense = 1, .range = 8});
  test::place(10, 36, 11, {.attack = 6, .defense = 1, .range = 8});
  test::place(17, 30, 15, {.attack = 4, .defense = 3, .range = 2, .move = 3});
  begin(std::string(8, 'Z'));
  buildSprites();
  test::fillScreen();
  for (int u : {9, 10, 17}) drawUnit(u, Finished);
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  EXPECT_FALSE(loopReturns());
  ASSERT_GE(shots.size(), 1u);
  const test::Screen& s = shots[0];  // the ram in the enemy move phase
  EXPECT_EQ(s.lines[0], std::string(53, '#') + std::string(6, ' ') + kEnemyMove.text);
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(s.lines[r], std::string(53, '#')) << r;
  EXPECT_EQ(s.lines[17], std::string(80, '#'));
  EXPECT_EQ(s.lines[23].substr(0, 58), std::string(19, '#') + std::string(20, ' ') + std::string(19, '#'));
  for (auto [x, y] : {std::pair{480, 20}, {630, 280}, {480, 280}, {630, 20}})
    EXPECT_EQ(s.pixel(x, y), 0u) << x << "," << y;
  for (auto [x, y] : {std::pair{479, 20}, {631, 280}, {480, 19}, {630, 281}}) {
    EXPECT_EQ(s.pixel(x, y), graphicsColor(15)) << x << "," << y;
  }
  // A figure pixel of each: the forts Ready again, the cruiser still Finished.
  EXPECT_EQ(s.pixel(cellX(36) + 8, cellY(7) + 8), graphicsColor(13));
  EXPECT_EQ(s.pixel(cellX(36) + 8, cellY(11) + 8), graphicsColor(13));
  EXPECT_EQ(s.pixel(cellX(30) + 8, cellY(15) + 12), graphicsColor(7));
}

TEST_F(TurnLoopTest, ResultScreenAndTheWreck) {
  equip({0, 0, 0, 0, 0});
  enemyCol = 20;
  test::place(7, 30, 5, {.attack = 4});
  begin("Y");
  buildSprites();
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  EXPECT_TRUE(runCombatChecks());
  EXPECT_STREQ(grade, "防衛側勝利");
  ASSERT_EQ(shots.size(), 1u);
  const test::Screen& s = shots[0];
  const std::string left(55, '#');
  for (int r = 0; r <= 15; ++r) {
    std::string expected = left;
    if (r == 2) expected += "     ノルザーグ ！";
    if (r == 5) expected += "       全ゲーム終了";
    if (r == 9) expected += "       防衛側勝利";
    EXPECT_EQ(s.lines[r], expected) << r;
  }
  for (int r = 16; r <= 18; ++r) EXPECT_EQ(s.lines[r], std::string(80, '#')) << r;
  for (int r = 19; r <= 22; ++r) EXPECT_EQ(s.lines[r], std::string(62, '#') + " " + std::string(17, '#')) << r;
  EXPECT_EQ(s.lines[23], std::string(9, '#') + "もっとやりますか ?   Hit Y - N Key" + std::string(19, '#') + " " +
                             std::string(17, '#'));
  EXPECT_EQ(s.color(62, 9), 5);
  EXPECT_EQ(s.color(60, 2), 7);
  EXPECT_EQ(s.color(62, 5), 7);
  EXPECT_EQ(s.color(9, 23), 7);
  for (auto [x, y] : {std::pair{480, 20}, {634, 320}, {480, 320}, {634, 20}})
    EXPECT_EQ(s.pixel(x, y), 0u) << x << "," << y;
  for (auto [x, y] : {std::pair{479, 20}, {635, 320}, {480, 19}, {634, 321}}) {
    EXPECT_EQ(s.pixel(x, y), graphicsColor(15)) << x << "," << y;
  }
  // The wreck's hex (20, 9): sea up to (210, 179), the wreck in red, the
  // outline from (191, 160) to (211, 180).
  const std::uint32_t cyan = graphicsColor(11), red = graphicsColor(5), white = graphicsColor(15);
  const struct {
    int x, y;
    std::uint32_t colour;
  } points[] = {
      {210, 179, cyan},  {192, 161, cyan},  {201, 161, red},   {201, 162, red},   {199, 172, red},
      {199, 173, cyan},  {211, 170, 0},     {191, 170, 0},     {200, 180, 0},     {200, 160, 0},
      {212, 170, white}, {190, 170, white}, {200, 181, white}, {200, 159, white},
  };
  for (const auto& p : points) EXPECT_EQ(s.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(TurnLoopTest, AQuietTurnPausesHalfASecondTwice) {
  // Nothing fires and nothing moves: from one redo question of the player
  // move phase to the next, the turn's own pause and the enemy move
  // phase's, half a second each.
  equip({1, 0, 0, 0, 0});
  test::place(1, 40, 3, {.attack = 3});
  begin("NNN");
  std::vector<std::int64_t> at;
  run().onKeyPoll = [&](bool waiting) {
    if (waiting) at.push_back(run().virtualMicros);
  };
  EXPECT_FALSE(loopReturns());
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[1] - at[0], 1'000'000);
  EXPECT_EQ(at[2] - at[1], 1'000'000);
}

TEST_F(TurnLoopTest, EndOfGameTestsAtTheirBoundaries) {
  // One unit of attack 1 is fleet strength 1; column 3 is not the west edge.
  struct Case {
    const char* what;
    std::array<int, 5> counts;
    int strength, hq, col;
    const char* grade;  // null: the game goes on
  };
  const Case cases[] = {
      {"afloat, no propulsion, one boat left", {1, 0, 0, 0, 0}, 1, 1, 20, nullptr},
      {"no fleet, one propulsion unit left", {0, 0, 0, 0, 1}, 0, 1, 20, nullptr},
      {"no fleet, no propulsion", {1, 0, 0, 0, 0}, 0, 1, 20, "防衛側辛勝"},
      {"headquarters gone, one boat left", {1, 0, 0, 0, 5}, 1, 0, 20, nullptr},
      {"headquarters gone, column 3", {1, 0, 0, 0, 5}, 4, 0, 3, nullptr},
      {"headquarters standing, column 3", {1, 0, 0, 0, 5}, 4, 1, 3, nullptr},
      {"sunk with one boat left", {0, 0, 0, 0, 0}, 1, 1, 20, "防衛側勝利"},
      {"sunk, strength one above the threshold", {0, 0, 0, 0, 0}, 19, 1, 20, "防衛側完全勝利"},
      {"headquarters gone, column 2", {1, 0, 0, 0, 5}, 4, 0, 2, "攻撃側勝利"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    equip(k.counts);
    hqIntact = static_cast<int16_t>(k.hq);
    enemyCol = static_cast<int16_t>(k.col);
    test::place(3, 30, 5, {.attack = k.strength, .defense = k.strength});
    begin(k.grade ? "Y" : "");
    EXPECT_EQ(runCombatChecks(), k.grade != nullptr);
    if (k.grade) {
      EXPECT_STREQ(grade, k.grade);
    } else {
      EXPECT_EQ(grade, nullptr);
    }
    EXPECT_EQ(fleetStrength, k.strength);
  }
}

TEST_F(TurnLoopTest, AFleetOfOneBoatIsNotLostHoweverOftenTheBattleshipStaysPut) {
  // The battleship afloat without propulsion on the same hex, the
  // headquarters standing, one boat left: every check lets the game go on.
  equip({1, 0, 0, 0, 0});
  test::place(3, 30, 5, {.attack = 1, .defense = 1});
  begin("");
  for (int check = 1; check <= 12; ++check) EXPECT_FALSE(runCombatChecks()) << check;
  EXPECT_EQ(grade, nullptr);
}

TEST_F(TurnLoopTest, NoToPlayingAgainEndsTheProgramWithStatusZero) {
  equip({0, 0, 0, 0, 0});
  test::place(7, 30, 5, {.attack = 4});
  begin("xn");
  EXPECT_EQ(test::endOf([] { runCombatChecks(); }), EndReason::EndProgram);
  EXPECT_EQ(exitCode(), 0);
  EXPECT_EQ(pixel(cellX(10) + 5, cellY(9) + 5), 0u);  // the wreck went with the rest of the screen
  EXPECT_EQ(textDump(), std::string(24, '\n'));
}
