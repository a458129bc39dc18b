// The player attack phase on prepared states with scripted keys and chosen
// random draws: single and concentrated fire, propulsion attacks, the range
// test, the chances shown and the early end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fleet/phases.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

class FleetAttackTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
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

  static void place(int slot, int c, int r, int attack, int range) {
    UnitSlot& unit = UnitTable[slot];
    unit.col = static_cast<int16_t>(c);
    unit.row = static_cast<int16_t>(r);
    unit.attack = static_cast<int16_t>(attack);
    unit.defense = 2;
    unit.range = static_cast<int16_t>(range);
  }

  // Sets the generator to the first seed whose next draw satisfies the test;
  // returns the seed one draw later.
  static std::uint32_t seedDrawing(const std::function<bool(double)>& test) {
    for (std::uint32_t seed = 1;; ++seed) {
      run().rndSeed = seed;
      double u = rnd(1);
      std::uint32_t after = run().rndSeed;
      run().rndSeed = seed;
      if (test(u)) return after;
    }
  }

  static std::string line(int row) {
    std::string dump = textDump(), current;
    int at = 0;
    for (char ch : dump) {
      if (ch != '\n') {
        current += ch;
      } else if (at++ == row) {
        return current;
      } else {
        current.clear();
      }
    }
    return "";
  }

  static bool scriptUsedUp() { return run().feed.next == run().feed.script.size(); }
};

}  // namespace

TEST_F(FleetAttackTest, SingleShotFiresWhatEarlierUnitsPooled) {
  // Three units of attack 4 press 7, 7 and 2: the third fires 12 at the main
  // guns (defence 4), ratio 3, chance 4/6; a hit destroys one gun only.
  struct Case {
    double from, to;
    bool hit;
  };
  for (Case k : {Case{0.5, 4.0 / 6, true}, Case{4.0 / 6, 1, false}}) {
    SCOPED_TRACE(k.from);
    SetUp();
    place(5, 22, 9, 4, 2);
    place(6, 18, 9, 4, 2);
    place(7, 21, 8, 4, 2);
    bool hit = k.hit;
    begin("772");
    std::uint32_t after = seedDrawing([&](double u) { return u >= k.from && u < k.to; });
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);  // one draw in all
    EXPECT_EQ(EnemyEquipment[MainGun].count, hit ? 2 : 3);
    for (int e = Missile; e <= Propulsion; ++e) EXPECT_EQ(EnemyEquipment[e].concentratedAttack, 0);
    // The third unit was shown its chance with the pool counted: 66.
    EXPECT_EQ(line(20), std::string(58, ' ') + (hit ? "  2" : "   ") + " 2 主砲\u3000\u3000\u3000\u3000 66");
  }
}

TEST_F(FleetAttackTest, PoolNobodyFiredIsReleasedAfterTheLastUnit) {
  // Two units of attack 4 press 6: the missile pool of 8 (ratio 2, chance
  // 3/6) is fired once; with u in [1/3, 1/2) only the whole pool hits.
  place(5, 22, 9, 4, 2);
  place(6, 18, 9, 4, 2);
  begin("66");
  std::uint32_t after = seedDrawing([](double u) { return u >= 1.0 / 3 && u < 0.5; });
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_EQ(run().rndSeed, after);
  EXPECT_EQ(EnemyEquipment[Missile].count, 1);
  EXPECT_EQ(EnemyEquipment[Missile].concentratedAttack, 0);
}

TEST_F(FleetAttackTest, PropulsionAttackDestroysTheUnitsAttackStrength) {
  struct Case {
    double from, to;
    int left;
  };
  for (Case k : {Case{0, 0.33, 27}, Case{0.33, 0.4, 30}}) {
    SCOPED_TRACE(k.from);
    SetUp();
    place(1, 21, 10, 3, 1);  // a squadron of three boats
    begin("5");
    std::uint32_t after = seedDrawing([&](double u) { return u >= k.from && u < k.to; });
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(run().rndSeed, after);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, k.left);
    if (k.left == 27) {
      EXPECT_EQ(rowText(23).substr(58, 3), " 27");
    }
  }
}

TEST_F(FleetAttackTest, ChancesShownCountThePoolAndTheDefence) {
  struct Case {
    int attack;
    int row;  // 19 missiles, 22 depth-charge launchers
    const char* shown;
  };
  const Case cases[] = {
      {1, 19, " 16 "}, {3, 19, " 33 "}, {6, 19, " 50 "}, {9, 19, " 66 "},
      {12, 19, " 83 "}, {18, 19, "100 "}, {2, 22, " 50 "}, {4, 22, " 83 "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.attack << " on row " << k.row);
    SetUp();
    place(5, 22, 9, k.attack, 2);
    begin("0");
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(rowText(k.row).substr(76, 4), k.shown);
    EXPECT_EQ(rowText(23).substr(76, 4), " 33 ");
  }
}

TEST_F(FleetAttackTest, AnyKeyThatIsNoDigitMeansNoAttack) {
  for (const char* key : {"x", "Z", " ", "0"}) {
    SCOPED_TRACE(key);
    SetUp();
    place(7, 22, 9, 4, 2);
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
  struct Case {
    int c, r;
    int damage;
    bool asked;
  };
  const Case cases[] = {
      {24, 9, 0, true},   {22, 7, 0, true},  {23, 8, 0, true},  {26, 9, 0, false},
      {21, 6, 0, false},  {25, 8, 0, false}, {22, 9, DamagedOld, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c << "," << k.r);
    SetUp();
    place(7, k.c, k.r, 4, 2);
    UnitTable[7].damage = static_cast<int16_t>(k.damage);
    begin("0");
    EXPECT_FALSE(playerAttackPhase());
    EXPECT_EQ(scriptUsedUp(), k.asked);
  }
}

TEST_F(FleetAttackTest, StatusPictureShowsWhoWillBeAsked) {
  buildSprites();
  place(5, 22, 9, 2, 2);
  UnitTable[5].damage = DamagedOld;
  place(6, 30, 9, 3, 2);
  place(7, 18, 9, 4, 2);
  begin("0");
  EXPECT_FALSE(playerAttackPhase());
  EXPECT_TRUE(scriptUsedUp());
  // A pixel of every figure's row 10: damaged red, out of range and fired
  // magenta.
  auto figure = [](int slot) {
    return layerPixel(cellX(UnitTable[slot].col) + 5, cellY(UnitTable[slot].row) + 11);
  };
  EXPECT_EQ(figure(5), graphicsColor(5));
  EXPECT_EQ(figure(6), graphicsColor(7));
  EXPECT_EQ(figure(7), graphicsColor(7));
}

TEST_F(FleetAttackTest, LastPieceGoneEndsThePhaseAtOnce) {
  EnemyEquipment[Missile].count = 0;
  EnemyEquipment[MainGun].count = 1;
  EnemyEquipment[SecondaryGun].count = 0;
  EnemyEquipment[DepthCharge].count = 0;
  EnemyEquipment[Propulsion].count = 0;
  place(5, 22, 9, 4, 2);
  place(6, 18, 9, 20, 2);  // ratio 5: certain
  place(7, 21, 8, 4, 2);   // would be asked next
  begin("62");
  std::uint32_t after = seedDrawing([](double) { return true; });
  EXPECT_TRUE(playerAttackPhase());
  EXPECT_EQ(EnemyEquipment[MainGun].count, 0);
  EXPECT_EQ(EnemyEquipment[Missile].concentratedAttack, 4);  // never released
  EXPECT_EQ(run().rndSeed, after);                          // one draw, the hit
}
