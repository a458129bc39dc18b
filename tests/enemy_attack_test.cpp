// Tests of the enemy attack routines: the outcome table of a shot, the
// depth-charge salvos, the order of the gun passes, the missiles held back
// for the forts, and the damage states at the end of the phase.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

using test::drawsBetween;
using test::seedFor;
using test::stepSeed;

namespace {

// Draws that let every undamaged target evade: above 0.84, then at most 0.5.
std::vector<std::pair<double, double>> evasions(int shots) {
  std::vector<std::pair<double, double>> ranges;
  for (int i = 0; i < shots; ++i) {
    ranges.push_back({0.84, 1.0});
    ranges.push_back({0.0, 0.5});
  }
  return ranges;
}

class EnemyAttackTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    test::openSeaBoard();
    gameType = 3;
    difficulty = 0;
    unitCount = 28;
    EnemyEquipment[Propulsion].count = 60;
    enemyCol = 20;
    enemyRow = 9;
  }


  static bool shown(const char* text) { return textDump().find(text) != std::string::npos; }
};

TEST_F(EnemyAttackTest, OutcomeOfAShotByStrengthOverDefense) {
  enum Result { Sunk, Hit, Evaded };
  struct Case {
    int strength, defense;
    int16_t damage;
    std::vector<std::pair<double, double>> draws;
    Result result;
  };
  const Case cases[] = {
      // Undamaged: sunk below (n + 1) / 6, else damaged above 0.5.
      {3, 3, DamageNone, {{0.30, 0.33}}, Sunk},             // n = 1
      {3, 3, DamageNone, {{0.34, 0.4}, {0.6, 1}}, Hit},
      {3, 3, DamageNone, {{0.34, 0.4}, {0, 0.5}}, Evaded},
      {2, 3, DamageNone, {{0.17, 0.3}, {0.6, 1}}, Hit},     // n = 0
      {4, 1, DamageNone, {{0.80, 0.83}}, Sunk},             // n = 4
      {6, 1, DamageNone, {{0.99, 1}}, Sunk},                // n = 6
      // Damaged: one draw against the threshold of n, none from n = 5.
      {3, 3, DamagedOld, {{0.60, 0.67}}, Sunk},             // n = 1
      {3, 3, DamagedOld, {{0.68, 1}, {0, 1}}, Hit},
      {2, 3, DamagedNew, {{0.43, 0.5}}, Sunk},              // n = 0
      {2, 3, DamagedNew, {{0, 0.41}, {0, 1}}, Hit},
      {4, 1, DamagedOld, {{0.90, 0.92}}, Sunk},             // n = 4
      {4, 1, DamagedOld, {{0.93, 1}}, Hit},
      {6, 1, DamagedOld, {{0.99, 1}}, Sunk},                // n = 6
  };
  for (const Case& c : cases) {
    SetUp();
    test::place(7, 22, 9, {.attack = c.defense, .defense = c.defense, .damage = c.damage});
    shotStrength = static_cast<int16_t>(c.strength);
    std::uint32_t seed = seedFor(c.draws);
    run().rndSeed = seed;
    fireDepthCharges(7);
    std::string name = std::to_string(c.strength) + "/" + std::to_string(c.defense) + " damage " +
                       std::to_string(c.damage) + " result " + std::to_string(c.result);
    const UnitSlot& unit = UnitTable[7];
    EXPECT_EQ(unit.defense == 0, c.result == Sunk) << name;
    EXPECT_EQ(Board[22][9], c.result == Sunk ? Sea : Sea + 20) << name;
    if (c.result == Hit) {
      EXPECT_NE(unit.damage, DamageNone) << name;
    }
    if (c.result == Evaded) {
      EXPECT_EQ(unit.damage, DamageNone) << name;
    }
    EXPECT_TRUE(shown(c.result == Sunk ? "沈没 ！！" : c.result == Hit ? "損傷 ！！" : "回避せり ！！")) << name;
    // An undamaged target draws a second number only when it is not sunk.
    int draws = c.damage != DamageNone ? (c.strength / c.defense >= 5 ? 0 : 1) : (c.result == Sunk ? 1 : 2);
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), draws) << name;
  }
}

TEST_F(EnemyAttackTest, ASquadronLosesABoatInsteadOfTakingDamage) {
  for (int boats : {3, 1}) {
    SetUp();
    test::place(1, 22, 9, {.attack = boats, .defense = boats});
    run().rndSeed = seedFor({{0.9, 1}, {0.6, 1}});  // n = 1 or 3: not sunk, damaged
    fireSecondaryGun(1);
    const UnitSlot& unit = UnitTable[1];
    EXPECT_EQ(unit.defense, boats - 1);
    EXPECT_EQ(unit.attack, boats - 1);
    EXPECT_EQ(unit.damage, DamageNone);
    EXPECT_EQ(Board[22][9], boats == 1 ? Sea : Sea + 10);
    EXPECT_TRUE(shown(boats == 1 ? "沈没 ！！" : "一部の艦沈没 ！"));
  }
}

TEST_F(EnemyAttackTest, ADestroyedFortLeavesLand) {
  test::place(9, 23, 10, {.attack = 1, .defense = 1});
  fireMissile(9);
  EXPECT_EQ(UnitTable[9].defense, 0);
  EXPECT_EQ(Board[23][10], Land);
  EXPECT_TRUE(shown("爆発 ！！"));
  EXPECT_EQ(shotStrength, 0);
}

TEST_F(EnemyAttackTest, DepthChargeSalvosBySquadronSize) {
  struct Case {
    int launchers, boats, shots, lastSalvo;
  };
  const Case cases[] = {
      {3, 3, 1, 3}, {2, 3, 1, 2}, {1, 3, 0, 0}, {2, 2, 1, 2}, {1, 2, 1, 1},
      {3, 2, 2, 1}, {3, 1, 3, 1}, {5, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(c.launchers);
    test::place(2, 21, 10, {.attack = c.boats, .defense = c.boats});
    std::uint32_t seed = seedFor(evasions(4));
    run().rndSeed = seed;
    enemyAttackPhase();
    std::string name = std::to_string(c.launchers) + " launchers, " + std::to_string(c.boats) + " boats";
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), 2 * c.shots) << name;
    EXPECT_EQ(shotStrength, c.lastSalvo) << name;
    EXPECT_EQ(UnitTable[2].defense, c.boats) << name;
    EXPECT_EQ(EnemyEquipment[DepthCharge].count, c.launchers) << name;
  }
}

TEST_F(EnemyAttackTest, HeadquartersTakesOneShotOfEveryKindInItsReach) {
  // From (44, 7) the headquarters is two hexes away, yet depth charges reach
  // it: the test has no row bound.
  enemyCol = 44;
  enemyRow = 7;
  EnemyEquipment[DepthCharge].count = 1;
  EnemyEquipment[Missile].count = 3;
  EnemyEquipment[MainGun].count = 1;
  enemyAttackPhase();
  EXPECT_EQ(hqIntact, 0);
  EXPECT_EQ(Board[44][9], Sea);
  EXPECT_EQ(EnemyEquipment[Missile].count, 2);

  SetUp();
  enemyCol = 36;  // 8 columns west: in reach of the missiles only
  EnemyEquipment[DepthCharge].count = 1;
  EnemyEquipment[SecondaryGun].count = 1;
  EnemyEquipment[MainGun].count = 1;
  enemyAttackPhase();
  EXPECT_EQ(hqIntact, 1);
  EnemyEquipment[Missile].count = 1;
  enemyAttackPhase();
  EXPECT_EQ(hqIntact, 0);
  EXPECT_EQ(EnemyEquipment[Missile].count, 0);
}

TEST_F(EnemyAttackTest, DamagedUnitDrawsEverySecondaryShot) {
  EnemyEquipment[SecondaryGun].count = 3;
  test::place(5, 21, 8, {.attack = 2, .defense = 2});
  test::place(7, 22, 9, {.attack = 3, .defense = 3, .damage = DamagedOld});
  // Above 0.67 the damaged cruiser survives every shot.
  std::uint32_t seed = seedFor({{0.7, 1}, {0.7, 1}, {0.7, 1}, {0.7, 1}});
  run().rndSeed = seed;
  enemyAttackPhase();
  EXPECT_EQ(drawsBetween(seed, run().rndSeed), 3);
  EXPECT_EQ(UnitTable[7].defense, 3);
  EXPECT_EQ(UnitTable[5].defense, 2);
  EXPECT_EQ(UnitTable[5].damage, DamageNone);
}

TEST_F(EnemyAttackTest, OneBoatSquadronOnlyInTheSecondSubmarinePass) {
  for (bool bigger : {false, true}) {
    SetUp();
    EnemyEquipment[MainGun].count = 2;
    test::place(1, 22, 9, {.attack = 1, .defense = 1});
    if (bigger) test::place(3, 18, 9);
    std::uint32_t seed = seedFor(evasions(2));
    run().rndSeed = seed;
    enemyAttackPhase();
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), bigger ? 4 : 0) << bigger;
    EXPECT_EQ(smallSubsPass, 0);
    EXPECT_EQ(firedThisPass, 0);
  }
}

TEST_F(EnemyAttackTest, SurfaceUnitsComeBeforeSquadrons) {
  EnemyEquipment[SecondaryGun].count = 1;
  test::place(1, 21, 10);
  test::place(5, 22, 9, {.attack = 2, .defense = 2});
  std::uint32_t seed = seedFor({{0.84, 1}, {0.6, 1}});  // the destroyer is damaged
  run().rndSeed = seed;
  enemyAttackPhase();
  EXPECT_EQ(UnitTable[5].damage, DamagedOld);
  EXPECT_EQ(UnitTable[1].defense, 3);
}

TEST_F(EnemyAttackTest, MissilesHeldBackForTheForts) {
  struct Case {
    const char* name;
    int missiles, fortDefense, propulsion, col, missilesAfter;
  };
  // Game type 3: the last four missiles wait while a fort of slot 9 or 10 stands.
  const Case cases[] = {
      {"four held", 4, 1, 60, 20, 4},
      {"fifth fired", 5, 1, 60, 20, 4},
      {"forts gone", 4, 0, 60, 20, 3},
      {"crippled in the west", 4, 1, 20, 20, 3},
      {"crippled in the east", 4, 1, 20, 30, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[Missile].count = static_cast<int16_t>(c.missiles);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    enemyCol = static_cast<int16_t>(c.col);
    test::place(10, 40, 15, {.attack = c.fortDefense, .defense = c.fortDefense});  // out of reach
    test::place(7, enemyCol + 2, 9);
    enemyAttackPhase();
    EXPECT_EQ(EnemyEquipment[Missile].count, c.missilesAfter) << c.name;
  }
}

TEST_F(EnemyAttackTest, MissileForEachFortInReachFirst) {
  EnemyEquipment[Missile].count = 2;
  test::place(9, 24, 9, {.attack = 1, .defense = 1});
  test::place(10, 26, 9, {.attack = 1, .defense = 1});
  test::place(7, 22, 9);
  enemyAttackPhase();
  EXPECT_EQ(UnitTable[9].defense, 0);
  EXPECT_EQ(UnitTable[10].defense, 0);
  EXPECT_EQ(UnitTable[7].defense, 3);
  EXPECT_EQ(EnemyEquipment[Missile].count, 0);
}

TEST_F(EnemyAttackTest, DamageStatesAdvanceAtThePhaseEnd) {
  test::place(5, 30, 9, {.attack = 2, .defense = 2, .damage = DamagedNew});
  test::place(6, 32, 9, {.attack = 2, .defense = 2, .damage = DamagedOld});
  test::place(7, 34, 9, {.attack = 0, .defense = 0, .damage = DamagedNew});
  hqIntact = 0;
  enemyAttackPhase();
  EXPECT_EQ(UnitTable[5].damage, DamagedOld);
  EXPECT_EQ(UnitTable[6].damage, DamageNone);
  EXPECT_EQ(UnitTable[7].damage, DamagedNew);
  EXPECT_EQ(Board[44][9], Sea);
}

}  // namespace
