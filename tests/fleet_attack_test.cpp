// The player attack phase on prepared states with scripted keys and chosen
// random draws: single and concentrated fire, propulsion attacks, the range
// test, the odds and the chances shown, the automatic release and the early
// end, and the destroyer phase that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/phases.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

using Draws = std::vector<std::pair<double, double>>;

class FleetAttackTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    test::openSeaBoard();
    targetKey = 0;
    gameType = typeKey = 1;
    unitCount = 8;
    messageTime = 0;
    enemyCol = 20;
    enemyRow = 9;
    const int counts[] = {0, 2, 3, 4, 6, 30};
    const int defences[] = {0, 3, 4, 3, 1, 1};
    for (int k = Missile; k <= Propulsion; ++k) {
      EnemyEquipment[k].count = static_cast<int16_t>(counts[k]);
      EnemyEquipment[k].eqDefense = static_cast<int16_t>(defences[k]);
    }
  }

  static bool scriptUsedUp() { return run().feed.next == run().feed.script.size(); }

  // Keeps the text rows as the first key poll finds them: the panel of the
  // first unit asked, before the phase's closing clears its leftovers.
  void keepPanelAtFirstPoll() {
    panel_.clear();
    run().onKeyPoll = [this](bool) {
      if (!panel_.empty()) return;
      for (int row = 0; row < 24; ++row) panel_.push_back(rowText(row));
    };
  }

  // The chance printed after the label of kind row - 18, columns 76 to 79,
  // on the panel kept. A chance of exactly 100 is a number of five columns
  // (" 100 "), which does not fit there: it goes to the start of the next row.
  void expectChance(int row, const std::string& shown) {
    ASSERT_EQ(panel_.size(), 24u);
    if (shown == kWrapped) {
      EXPECT_EQ(panel_[row].substr(76, 4), "    ");
      EXPECT_EQ(panel_[row + 1].substr(0, 5), " 100 ");
    } else {
      EXPECT_EQ(panel_[row].substr(76, 4), shown);
    }
  }
  std::vector<std::string> panel_;
  static constexpr const char* kWrapped = "100 on the next row";
};

}  // namespace

TEST_F(FleetAttackTest, SingleShotFiresWhatEarlierUnitsPooled) {
  // Three units of attack 4 press 7, 7 and 2: the third fires 12 at the main
  // guns (defence 4), ratio 3, chance 4/6; a hit destroys one gun only.
  struct Case {
    double from, to;
    bool hit;
  };
  for (Case k : {Case{0.66, 4.0 / 6, true}, Case{4.0 / 6, 0.67, false}}) {
    SCOPED_TRACE(k.from);
    SetUp();
    test::place(5, 22, 9, {.attack = 4, .defense = 2, .range = 2});
    test::place(6, 18, 9, {.attack = 4, .defense = 2, .range = 2});
    test::place(7, 21, 8, {.attack = 4, .defense = 2, .range = 2});
    begin("772");
    std::uint32_t after = test::steerDraws({{k.from, k.to}});
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);  // one draw in all
    EXPECT_EQ(EnemyEquipment[MainGun].count, k.hit ? 2 : 3);
    for (int e = Missile; e <= Propulsion; ++e) EXPECT_EQ(EnemyEquipment[e].concentratedAttack, 0);
    // The third unit was shown its chance with the pool counted: 66.
    EXPECT_EQ(test::dumpLines()[20],
              std::string(58, ' ') + (k.hit ? "  2" : "   ") + " 2 主砲\u3000\u3000\u3000\u3000 66");
  }
}

TEST_F(FleetAttackTest, OddsOfASingleShotEachSideOfItsChance) {
  // Chance (floor(strength / defence) + 1) / 6; the shown percentage is
  // the same chance, rounded down.
  struct Case {
    int key;  // the kind fired at
    int attack;
    double from, to;  // the draw
    bool hit;
    const char* shown;
  };
  const Case cases[] = {
      {1, 2, 0.16, 1.0 / 6, true, " 16 "},                                         // missiles, defence 3: ratio 0
      {1, 2, 1.0 / 6, 0.17, false, " 16 "},  {2, 4, 0.33, 1.0 / 3, true, " 33 "},  // main guns, defence 4: ratio 1
      {2, 4, 1.0 / 3, 0.34, false, " 33 "},  {2, 7, 0.34, 0.5, false, " 33 "},     // 7 / 4 is still ratio 1
      {3, 8, 0.49, 0.5, true, " 50 "},                                             // secondary guns, defence 3: ratio 2
      {3, 8, 0.5, 0.51, false, " 50 "},      {4, 3, 0.66, 2.0 / 3, true, " 66 "},  // depth charges, defence 1: ratio 3
      {4, 3, 2.0 / 3, 0.67, false, " 66 "},  {1, 14, 0.83, 5.0 / 6, true, " 83 "},  // ratio 4
      {1, 14, 5.0 / 6, 0.84, false, " 83 "}, {2, 20, 0.99, 1, true, kWrapped},      // ratio 5: certain
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "key " << k.key << " attack " << k.attack << " draw " << k.from);
    SetUp();
    test::place(7, 22, 9, {.attack = k.attack, .defense = 2, .range = 2});
    int before = EnemyEquipment[k.key].count;
    begin(std::to_string(k.key));
    keepPanelAtFirstPoll();
    std::uint32_t after = test::steerDraws({{k.from, k.to}});
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);
    EXPECT_EQ(EnemyEquipment[k.key].count, before - (k.hit ? 1 : 0));
    expectChance(18 + k.key, k.shown);
    EXPECT_EQ(targetKey, k.key);
  }
}

TEST_F(FleetAttackTest, ADrawOfExactlyTheChanceMisses) {
  // Ratio 2 on the missiles: the chance is 3/6, and a draw of exactly one
  // half is no success.
  test::place(7, 22, 9, {.attack = 6, .defense = 2, .range = 2});
  begin("1");
  std::uint32_t seed = test::seedForNarrow({test::exactly(0.5)});
  run().rndSeed = seed;
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(EnemyEquipment[Missile].count, 2);
  EXPECT_EQ(run().rndSeed, test::stepSeed(seed));
}

TEST_F(FleetAttackTest, PropulsionAttackDestroysTheUnitsAttackStrength) {
  // A chance of 33 % whatever the strength; a hit takes as many units as
  // the attack, and the count never shows below 0.
  struct Case {
    int propulsion;
    double from, to;
    int left;
    const char* shown;  // the count on the panel, columns 58 to 60
  };
  const Case cases[] = {
      {30, 0.32, 0.33, 27, " 27"},
      {30, 0.33, 0.34, 30, nullptr},
      {2, 0.0, 0.33, 0, "  0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.propulsion << " draw " << k.from);
    SetUp();
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(k.propulsion);
    test::place(1, 21, 10, {.attack = 3, .defense = 3, .range = 1});  // a squadron of three boats
    begin("5");
    std::uint32_t after = test::steerDraws({{k.from, k.to}});
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, k.left);
    if (k.shown) {
      EXPECT_EQ(rowText(23).substr(58, 3), k.shown);
      EXPECT_EQ(cell(60, 23).color, 6);
    }
  }
}

TEST_F(FleetAttackTest, AHitOnAKindWithNothingLeftLeavesItAtZero) {
  EnemyEquipment[MainGun].count = 0;
  test::place(7, 22, 9, {.attack = 20, .defense = 2, .range = 2});  // ratio 5: certain
  begin("2");
  test::steerDraws({{0, 1}});
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(EnemyEquipment[MainGun].count, 0);
  EXPECT_EQ(rowText(20).substr(58, 3), "  0");
  EXPECT_EQ(cell(60, 20).color, 6);
}

TEST_F(FleetAttackTest, ChancesShownCountThePoolAndTheDefence) {
  struct Case {
    int attack;
    int row;  // 19 missiles, 20 main guns, 21 secondary guns, 22 depth-charge launchers
    const char* shown;
  };
  const Case cases[] = {
      {1, 19, " 16 "},    {3, 19, " 33 "},  {6, 19, " 50 "}, {9, 19, " 66 "}, {12, 19, " 83 "},
      {15, 19, kWrapped}, {18, 19, "100 "}, {3, 20, " 16 "}, {4, 20, " 33 "}, {8, 20, " 50 "},
      {2, 21, " 16 "},    {3, 21, " 33 "},  {0, 22, " 16 "}, {2, 22, " 50 "}, {4, 22, " 83 "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.attack << " on row " << k.row);
    SetUp();
    test::place(5, 22, 9, {.attack = k.attack, .defense = 2, .range = 2});
    begin("0");
    keepPanelAtFirstPoll();
    EXPECT_FALSE(playerAttackPhase());
    expectChance(k.row, k.shown);
    EXPECT_EQ(test::dumpLines()[23].substr(64), "推進機\u3000     33");
  }
  // What is pooled on a kind counts in the next unit's chance there only.
  SetUp();
  test::place(5, 22, 9, {.attack = 3, .defense = 2, .range = 2});
  test::place(6, 18, 9, {.attack = 3, .defense = 2, .range = 2});
  begin("80");
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(rowText(19).substr(76, 4), " 33 ");  // 3 on defence 3
  EXPECT_EQ(rowText(21).substr(76, 4), " 50 ");  // 3 pooled + 3 on defence 3
}

TEST_F(FleetAttackTest, AttackPanelTexts) {
  test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
  begin("0");
  EXPECT_FALSE(playerAttackPhase());
  std::vector<std::string> lines = test::dumpLines();
  const std::string panel = std::string(53, ' ');
  EXPECT_EQ(lines[0], std::string(59, ' ') + "味方艦隊 攻撃フェイズ");
  EXPECT_EQ(cell(59, 0).color, 5);
  EXPECT_EQ(lines[3], std::string(65, ' ') + "巡洋艦 は");
  EXPECT_EQ(cell(65, 3).color, 5);
  EXPECT_EQ(cell(59, 5).color, 5);
  EXPECT_EQ(cell(61, 9).color, 5);
  EXPECT_EQ(cell(57, 13).color, 5);
  EXPECT_EQ(lines[5], std::string(59, ' ') + "どこを射撃しますか ?");
  EXPECT_EQ(lines[7], std::string(63, ' ') + "Hit 1 - 5 Key");
  EXPECT_EQ(cell(63, 7).color, 7);
  EXPECT_EQ(lines[9], std::string(61, ' ') + "(集中射撃の場合は");
  EXPECT_EQ(lines[10], std::string(63, ' ') + "Hit 6 - 9 Key)");
  EXPECT_EQ(cell(63, 10).color, 5);
  EXPECT_EQ(lines[13], std::string(57, ' ') + "   攻撃力\u3000    4");
  EXPECT_EQ(lines[14], std::string(57, ' ') + "   防御力\u3000    2");
  EXPECT_EQ(lines[15], std::string(57, ' ') + "   射程距離    2");
  EXPECT_EQ(lines[18], std::string(71, ' ') + "命中率(%)");
  const char* const labels[] = {"対艦ミサイル", "主砲\u3000\u3000\u3000\u3000", "副砲\u3000\u3000\u3000\u3000",
                                "爆雷\u3000\u3000\u3000  "};
  for (int k = Missile; k <= DepthCharge; ++k) {
    EXPECT_EQ(rowText(18 + k).substr(62, 1), std::to_string(k)) << k;
    EXPECT_EQ(cell(62, 18 + k).color, 7) << k;
    EXPECT_EQ(lines[18 + k].substr(64, std::string(labels[k - 1]).size()), labels[k - 1]) << k;
    EXPECT_EQ(cell(64, 18 + k).color, 5) << k;
  }
  EXPECT_EQ(rowText(23).substr(62, 1), "5");
}

TEST_F(FleetAttackTest, AnyKeyThatIsNoDigitMeansNoAttack) {
  for (const char* key : {"x", "Z", " ", "0"}) {
    SCOPED_TRACE(key);
    SetUp();
    test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
    begin(key);
    run().rndSeed = 99;
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, 99u);
    EXPECT_EQ(EnemyEquipment[Missile].count, 2);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, 30);
    EXPECT_EQ(targetKey, 0);
  }
}

TEST_F(FleetAttackTest, OnlySoundUnitsWithinRangeAreAsked) {
  // The battleship stands on (20, 9); a hex distance of exactly the range
  // fires, one more does not.
  struct Case {
    int c, r, range;
    int damage;
    bool asked;
  };
  const Case cases[] = {
      {24, 9, 2, 0, true},   {22, 7, 2, 0, true},   {23, 8, 2, 0, true},           {26, 9, 2, 0, false},
      {21, 6, 2, 0, false},  {25, 8, 2, 0, false},  {22, 9, 2, DamagedOld, false}, {22, 9, 2, DamagedNew, false},
      {21, 10, 1, 0, true},  {22, 11, 1, 0, false}, {19, 8, 1, 0, true},           {17, 8, 1, 0, false},
      {28, 9, 4, 0, true},   {30, 9, 4, 0, false},  {24, 5, 4, 0, true},           {23, 4, 4, 0, false},
      {14, 13, 4, 0, false}, {16, 13, 4, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c << "," << k.r << " range " << k.range);
    SetUp();
    test::place(7, k.c, k.r, {.attack = 4, .defense = 2, .range = k.range, .damage = static_cast<int16_t>(k.damage)});
    begin("0");
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(scriptUsedUp(), k.asked);
  }
}

TEST_F(FleetAttackTest, StatusPictureShowsWhoWillBeAsked) {
  test::place(5, 22, 9, {.attack = 2, .defense = 2, .range = 2, .damage = DamagedOld});
  test::place(6, 30, 9, {.attack = 3, .defense = 2, .range = 2});
  test::place(7, 18, 9, {.attack = 4, .defense = 2, .range = 2});
  test::place(8, 21, 10, {.attack = 2, .defense = 2, .range = 2});
  test::place(1, 40, 5, {.attack = 1, .defense = 1, .range = 1});                          // one boat, out of range
  test::place(15, 19, 10, {.attack = 2, .defense = 2, .range = 2, .damage = DamagedNew});  // damaged this turn
  unitCount = 18;
  begin("00");
  buildSprites();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_TRUE(scriptUsedUp());
  ASSERT_EQ(shots.size(), 2u);
  // A pixel of every figure's row 11: damaged red, out of range magenta,
  // asked blue, still to be asked yellow; after the phase every unit asked
  // shows magenta too.
  auto figure = [](const std::vector<std::uint32_t>& screen, int slot) {
    return screen[(cellY(UnitTable[slot].row) + 12) * 640 + cellX(UnitTable[slot].col) + 8];
  };
  const auto& first = shots[0].pixels;
  EXPECT_EQ(figure(first, 5), graphicsColor(5));
  EXPECT_EQ(figure(first, 6), graphicsColor(7));
  EXPECT_EQ(figure(first, 7), graphicsColor(3));
  EXPECT_EQ(figure(first, 8), graphicsColor(13));
  EXPECT_EQ(figure(first, 1), graphicsColor(7));
  EXPECT_EQ(figure(first, 15), graphicsColor(5));
  const auto& end = console::picture(window());
  EXPECT_EQ(figure(end, 5), graphicsColor(5));
  EXPECT_EQ(figure(end, 6), graphicsColor(7));
  EXPECT_EQ(figure(end, 7), graphicsColor(7));
  EXPECT_EQ(figure(end, 8), graphicsColor(7));
  EXPECT_EQ(figure(end, 15), graphicsColor(5));
}

TEST_F(FleetAttackTest, StandingPoolsAreReleasedInKindOrderAfterTheLastUnit) {
  // Missiles pooled 8 (ratio 2, 3/6), main guns pooled 4 (ratio 1, 2/6),
  // released in that order: the first draw hits only the missile pool's
  // chance, the second misses both.
  test::place(5, 22, 9, {.attack = 4, .defense = 2, .range = 2});
  test::place(6, 18, 9, {.attack = 4, .defense = 2, .range = 2});
  test::place(7, 21, 8, {.attack = 4, .defense = 2, .range = 2});
  begin("766");
  std::uint32_t after = test::steerDraws({{0.34, 0.5}, {0.5, 1}});
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(run().rndSeed, after);
  EXPECT_EQ(EnemyEquipment[Missile].count, 1);
  EXPECT_EQ(EnemyEquipment[MainGun].count, 3);
  for (int e = Missile; e <= Propulsion; ++e) EXPECT_EQ(EnemyEquipment[e].concentratedAttack, 0);
}

TEST_F(FleetAttackTest, PoolNobodyFiredIsReleasedOnce) {
  // Two units of attack 4 press 6: the missile pool of 8 (ratio 2, chance
  // 3/6) is fired once; with u in [1/3, 1/2) only the whole pool hits.
  test::place(5, 22, 9, {.attack = 4, .defense = 2, .range = 2});
  test::place(6, 18, 9, {.attack = 4, .defense = 2, .range = 2});
  begin("66");
  std::uint32_t after = test::steerDraws({{1.0 / 3, 0.5}});
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(run().rndSeed, after);
  EXPECT_EQ(EnemyEquipment[Missile].count, 1);
  EXPECT_EQ(EnemyEquipment[Missile].concentratedAttack, 0);
}

TEST_F(FleetAttackTest, LastPieceGoneEndsThePhaseAtOnce) {
  EnemyEquipment[Missile].count = 0;
  EnemyEquipment[MainGun].count = 1;
  EnemyEquipment[SecondaryGun].count = 0;
  EnemyEquipment[DepthCharge].count = 0;
  EnemyEquipment[Propulsion].count = 0;
  test::place(5, 22, 9, {.attack = 4, .defense = 2, .range = 2});
  test::place(6, 18, 9, {.attack = 20, .defense = 2, .range = 2});  // ratio 5: certain
  test::place(7, 21, 8, {.attack = 4, .defense = 2, .range = 2});   // would be asked next
  begin("62");
  std::uint32_t after = test::steerDraws({{0, 1}});
  EXPECT_TRUE(playerAttackPhase());
  EXPECT_EQ(EnemyEquipment[MainGun].count, 0);
  EXPECT_EQ(EnemyEquipment[Missile].concentratedAttack, 4);  // never released
  EXPECT_EQ(run().rndSeed, after);                           // one draw, the hit
}

TEST_F(FleetAttackTest, AReleaseThatTakesTheLastPieceEndsThePhase) {
  // The missile pool's hit leaves nothing: the main-gun pool behind it is
  // not fired.
  EnemyEquipment[Missile].count = 1;
  for (int k : {MainGun, SecondaryGun, DepthCharge, Propulsion}) EnemyEquipment[k].count = 0;
  test::place(5, 22, 9, {.attack = 15, .defense = 2, .range = 2});  // ratio 5 on defence 3: certain
  test::place(6, 18, 9, {.attack = 4, .defense = 2, .range = 2});
  begin("67");
  std::uint32_t after = test::steerDraws({{0, 1}});
  EXPECT_TRUE(playerAttackPhase());
  EXPECT_EQ(run().rndSeed, after);
  EXPECT_EQ(EnemyEquipment[Missile].count, 0);
}

TEST_F(FleetAttackTest, PhaseScreenFromOpeningToClosing) {
  test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
  begin("0");
  buildSprites();
  test::fillScreen();
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  EXPECT_FALSE(playerAttackPhase());
  ASSERT_EQ(shots.size(), 1u);
  const test::Screen& s = shots[0];
  EXPECT_EQ(s.lines[0], std::string(59, '#') + "味方艦隊 攻撃フェイズ");
  for (int r : {1, 2, 4, 6, 8, 11, 12, 16}) EXPECT_EQ(s.lines[r], std::string(55, '#')) << r;
  EXPECT_EQ(s.lines[17], std::string(80, '#'));
  EXPECT_EQ(s.lines[18], std::string(64, '#') + std::string(7, ' ') + "命中率(%)");
  EXPECT_EQ(s.lines[23], std::string(15, '#') + std::string(25, ' ') + std::string(22, '#') + "5#推進機\u3000     33#");
  for (auto [x, y] : {std::pair{480, 20}, {634, 323}, {480, 323}, {634, 20}})
    EXPECT_EQ(s.pixel(x, y), 0u) << x << "," << y;
  for (auto [x, y] : {std::pair{479, 20}, {635, 323}, {480, 19}, {634, 324}}) {
    EXPECT_EQ(s.pixel(x, y), graphicsColor(15)) << x << "," << y;
  }
  EXPECT_EQ(s.pixel(390, 383), graphicsColor(5));  // the battleship beside the equipment
  EXPECT_EQ(s.pixel(391, 383), graphicsColor(11));
  EXPECT_EQ(s.pixel(411, 380), graphicsColor(15));  // 21 pixels wide
  // The unit asked shows Commanded on its hex and in the panel.
  EXPECT_EQ(s.pixel(cellX(22) + 1, cellY(9) + 10), graphicsColor(3));
  EXPECT_EQ(s.pixel(cellX(22) + 21, cellY(9) + 10), graphicsColor(15));  // the hex's picture 21 by 21
  EXPECT_EQ(s.pixel(cellX(22) - 1, cellY(9) + 10), graphicsColor(15));
  EXPECT_EQ(s.pixel(cellX(22) + 10, cellY(9) - 1), graphicsColor(15));
  EXPECT_EQ(s.pixel(cellX(22) + 17, cellY(9) + 7), graphicsColor(11));  // figure column 16, not 17
  EXPECT_EQ(s.pixel(cellX(22) + 1, cellY(9) + 11), graphicsColor(3));   // figure row 10 twice
  EXPECT_EQ(s.pixel(cellX(22) + 5, cellY(9) + 14), graphicsColor(3));   // figure row 13 one lower
  EXPECT_EQ(s.pixel(cellX(22) + 10, cellY(9) + 21), graphicsColor(15));
  EXPECT_EQ(s.pixel(486 + 1, 48 + 10), graphicsColor(3));
  EXPECT_EQ(s.pixel(485, 58), 0u);
  EXPECT_EQ(s.pixel(491, 47), 0u);
  EXPECT_EQ(s.pixel(491, 69), 0u);
  EXPECT_EQ(s.pixel(507, 58), 0u);
  EXPECT_EQ(s.pixel(491, 68), graphicsColor(11));  // the image put 21 by 21
  EXPECT_EQ(s.pixel(506, 58), graphicsColor(11));
  // Closing: row 16 from column 48, row 17 from 51, rows 19 to 21 up to 19.
  std::vector<std::string> lines = test::dumpLines();
  EXPECT_EQ(lines[16], std::string(48, '#'));
  EXPECT_EQ(lines[17], std::string(51, '#'));
  for (int r = 19; r <= 21; ++r) EXPECT_EQ(lines[r].substr(0, 21), std::string(20, ' ') + "#") << r;
  EXPECT_EQ(lines[22].substr(0, 1), "#");
  EXPECT_EQ(pixel(cellX(22) + 1, cellY(9) + 10), graphicsColor(7));  // Finished
}

TEST_F(FleetAttackTest, AttackMessagesInTheirOrder) {
  // With message time 9 every message waits for a key: what (63, 7) shows
  // at each wait tells the messages and their order.
  struct Case {
    const char* keys;  // the unit's key(s), then one key per message
    Draws draws;
    std::vector<std::string> shown;
  };
  const std::string start = "攻撃開始 ！   ", hit = "命中\u3000！！    ", failed = "失敗\u3000\u3000      ";
  const Case cases[] = {
      {"2"
       "xx",
       {{0, 0.1}},
       {start, hit}},
      {"2"
       "xx",
       {{0.9, 1}},
       {start, failed}},
      {"5"
       "xx",
       {{0, 0.1}},
       {start, hit}},
      {"5"
       "xx",
       {{0.9, 1}},
       {start, failed}},
      {"6"
       "xx",
       {{0, 0.1}},
       {start, hit}},  // the pool released after the last unit
      {"6"
       "xx",
       {{0.9, 1}},
       {start, failed}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.keys << " draw " << k.draws[0].first);
    SetUp();
    messageTime = 9;
    test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
    begin(k.keys);
    std::vector<test::Screen> shots;
    test::keepScreensAtKeyWaits(shots);
    test::steerDraws(k.draws);
    EXPECT_FALSE(playerAttackPhase());
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
      std::string shown = k.shown[i];
      shown.erase(shown.find_last_not_of(' ') + 1);  // the row ends with the message
      EXPECT_EQ(shots[i + 1].lines[7].substr(63), shown) << i;
    }
    EXPECT_EQ(shots[1].color(63, 7), 2);
    EXPECT_EQ(shots[2].color(63, 7), k.shown[1] == hit ? 4 : 3);
    // The kind's count on the panel changes only after the hit message.
    int row = k.keys[0] == '2' ? 20 : k.keys[0] == '5' ? 23 : 19;
    EXPECT_EQ(shots[2].lines[row].substr(58, 3), "   ");
    if (k.shown[1] == hit) {
      EXPECT_NE(rowText(row).substr(58, 3), "   ");
    }
  }
}

// What the tables hold while the hit message waits for its key (where a
// run that stops there dumps them): a weapon kind has lost its piece
// already, the propulsion units go only after the message.
TEST_F(FleetAttackTest, CountsWhileTheHitMessageWaits) {
  struct Case {
    char key;
    int mainGuns, propulsion;  // at the hit message's key wait
  };
  for (Case k : {Case{'2', 2, 30}, Case{'5', 3, 30}}) {
    SCOPED_TRACE(k.key);
    SetUp();
    messageTime = 9;
    test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
    begin(std::string(1, k.key) + "xx");
    std::vector<std::pair<int, int>> counts;
    run().onKeyPoll = [&counts](bool waiting) {
      if (waiting && counts.size() + 1 == run().feed.next) {
        counts.push_back({EnemyEquipment[MainGun].count, EnemyEquipment[Propulsion].count});
      }
    };
    test::steerDraws({{0, 0.1}});
    EXPECT_FALSE(playerAttackPhase());
    ASSERT_EQ(counts.size(), 3u);  // the key, the attack's start, the hit
    EXPECT_EQ(counts[2], (std::pair<int, int>{k.mainGuns, k.propulsion}));
    EXPECT_EQ(EnemyEquipment[Propulsion].count, k.key == '5' ? 26 : 30);
  }
}

TEST_F(FleetAttackTest, EachConcentratedKeyPoolsOnItsKind) {
  // Keys 6 to 9 pool on missiles, main guns, secondary guns and depth-charge
  // launchers; nobody fires alone, so the pool is released, with a draw that
  // hits. A pool of 1 is released too.
  struct Case {
    int key, attack;
  };
  for (Case c : {Case{6, 4}, Case{7, 4}, Case{8, 4}, Case{9, 4}, Case{9, 1}}) {
    SCOPED_TRACE(testing::Message() << c.key << " with attack " << c.attack);
    SetUp();
    test::place(7, 22, 9, {.attack = c.attack, .defense = 2, .range = 2});
    int before[6];
    for (int k = Missile; k <= Propulsion; ++k) before[k] = EnemyEquipment[k].count;
    begin(std::to_string(c.key));
    std::uint32_t after = test::steerDraws({{0, 0.1}});
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);
    for (int k = Missile; k <= Propulsion; ++k) {
      EXPECT_EQ(EnemyEquipment[k].count, before[k] - (k == c.key - 5 ? 1 : 0)) << k;
    }
  }
}

TEST_F(FleetAttackTest, OnePieceLeftIsNotStrippedAndOneBoatStillFires) {
  // The battleship keeps one propulsion unit: after the first unit passes,
  // the second, a squadron of one boat, is still asked.
  for (int k = Missile; k <= DepthCharge; ++k) EnemyEquipment[k].count = 0;
  EnemyEquipment[Propulsion].count = 1;
  test::place(5, 22, 9, {.attack = 2, .defense = 2, .range = 2});
  test::place(11, 21, 10, {.attack = 1, .defense = 1, .range = 1});
  unitCount = 18;
  begin("00");
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_TRUE(scriptUsedUp());
}

TEST_F(FleetAttackTest, AShotClearsTheLineOfThePoolFromColumn53) {
  for (const char* key : {"1", "5", "6", "0"}) {
    SCOPED_TRACE(key);
    SetUp();
    test::place(7, 22, 9, {.attack = 4, .defense = 2, .range = 2});
    begin(key);
    test::fillScreen();
    EXPECT_FALSE(playerAttackPhase());
    bool fired = std::string(key) == "1" || std::string(key) == "5";
    EXPECT_EQ(test::dumpLines()[8], std::string(fired ? 53 : 55, '#'));
  }
}

TEST_F(FleetAttackTest, EachUnitAskedHasItsOwnNameOnly) {
  // A carrier's longer name goes before the cruiser's is written.
  test::place(6, 22, 9, {.attack = 3, .defense = 2, .range = 4});
  test::place(7, 18, 9, {.attack = 4, .defense = 3, .range = 2});
  begin("00");
  std::vector<test::Screen> shots;
  test::keepScreensAtKeyWaits(shots);
  EXPECT_FALSE(playerAttackPhase());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].lines[3], std::string(65, ' ') + "航空母艦 は");
  EXPECT_EQ(shots[1].lines[3], std::string(65, ' ') + "巡洋艦 は");
  EXPECT_EQ(shots[1].color(65, 3), 5);  // in colour 5 again after the first unit's key
  EXPECT_EQ(shots[1].lines[15].substr(57), "   射程距離    2");
}

// The destroyer move phase that follows: sound destroyers get three steps,
// damaged ones none, whether their damage is new or old.
TEST_F(FleetAttackTest, DestroyerPhaseGivesNoStepsToDamagedDestroyers) {
  gameType = 2;
  unitCount = 18;
  test::place(5, 10, 5, {.move = 4, .movesLeft = 4, .damage = DamagedNew});
  test::place(8, 10, 9, {.move = 4, .movesLeft = 4, .damage = DamagedOld});
  test::place(15, 10, 13, {.move = 4, .movesLeft = 4});
  begin("Z");
  std::vector<int> moves;
  run().onKeyPoll = [&moves](bool) {
    if (moves.empty()) {
      for (int slot : {5, 8, 15}) moves.push_back(UnitTable[slot].movesLeft);
    }
  };
  destroyerMovePhase();
  EXPECT_EQ(moves, (std::vector<int>{0, 0, 3}));
}
