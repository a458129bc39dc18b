// Tests of the enemy attack routines: the outcome table of a shot, the
// depth-charge salvos, the order of the gun passes, the missiles held back
// for the forts, and the damage states at the end of the phase.
#include <gtest/gtest.h>

#include <algorithm>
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

using test::above;
using test::any;
using test::atLeast;
using test::below;
using test::Draws;
using test::drawsBetween;
using test::exactly;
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

  static std::vector<std::string> lines() {
    std::vector<std::string> out(1);
    for (char ch : textDump()) {
      if (ch == '\n') {
        out.emplace_back();
      } else {
        out.back() += ch;
      }
    }
    return out;
  }
  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
  }

  // One shot as the player sees it: the weapon line, the unit marked by the
  // dotted frames, and the result line.
  struct Shot {
    std::string weapon;
    int target;
    std::string result;
    friend bool operator==(const Shot&, const Shot&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shot& s) {
      return out << s.weapon << " -> " << s.target << ": " << s.result;
    }
  };
  std::vector<Shot> shots;

  // Holds every message until a key (message time 9, a script of spaces) and
  // reads the panel at each pause: a pause with a newly marked unit starts a
  // shot, the next one with a result line ends it. The marks are wiped once read.
  void recordShots() {
    shots.clear();
    begin(std::string(400, ' '));
    messageTime = 9;
    run().onKeyPoll = [this](bool) {
      int target = 0;
      for (int slot = unitCount; slot >= 1; --slot) {
        int c = UnitTable[slot].col, r = UnitTable[slot].row;
        // Inside the hex's box, clear of its neighbours' boxes.
        for (int y = 20 * r - 19; y <= 20 * r - 1 && !target; ++y) {
          for (int x = 10 * c - 8; x <= 10 * c + 10; ++x) {
            if (UnitTable[slot].col > 0 && layerPixel(x, y) == graphicsColor(5)) target = slot;
          }
        }
      }
      for (std::uint32_t& p : graphicsPixels(window())) {
        if (p == graphicsColor(5)) p = graphicsColor(0);
      }
      std::vector<std::string> text = lines();
      std::string result = trimmed(text[11]);
      if (target) {
        shots.push_back({trimmed(text[7]), target, ""});
      } else if (!result.empty() && !shots.empty() && shots.back().result.empty()) {
        shots.back().result = result;
      }
    };
  }
};

TEST_F(EnemyAttackTest, OutcomeOfAShotByStrengthOverDefense) {
  enum Result { Sunk, Hit, Evaded };
  struct Case {
    int strength, defense;
    int16_t damage;
    std::vector<std::pair<double, double>> draws;
    Result result;
  };
  // n = floor(strength / defense). Undamaged: sunk when rnd < (n + 1) / 6,
  // else damaged when a second rnd > 0.5. Damaged: one draw against the
  // chance of n (none from n = 5), sunk at or below it (above it for n = 0).
  const Case cases[] = {
      {2, 3, DamageNone, {below(1.0 / 6)}, Sunk},  // n = 0
      {2, 3, DamageNone, {atLeast(1.0 / 6), above(0.5)}, Hit},
      {2, 3, DamageNone, {atLeast(1.0 / 6), exactly(0.5)}, Evaded},
      {3, 3, DamageNone, {below(1.0 / 3)}, Sunk},  // n = 1
      {3, 3, DamageNone, {atLeast(1.0 / 3), above(0.5)}, Hit},
      {3, 3, DamageNone, {atLeast(1.0 / 3), below(0.5)}, Evaded},
      {6, 4, DamageNone, {atLeast(1.0 / 3), above(0.5)}, Hit},  // floor(1.5) = 1
      {5, 2, DamageNone, {below(0.5)}, Sunk},                   // n = 2
      {5, 2, DamageNone, {exactly(0.5), above(0.5)}, Hit},
      {3, 1, DamageNone, {below(2.0 / 3)}, Sunk},  // n = 3
      {3, 1, DamageNone, {atLeast(2.0 / 3), exactly(0.5)}, Evaded},
      {4, 1, DamageNone, {below(5.0 / 6)}, Sunk},  // n = 4
      {4, 1, DamageNone, {atLeast(5.0 / 6), above(0.5)}, Hit},
      {5, 1, DamageNone, {{0.99, 1}}, Sunk},    // n = 5
      {6, 1, DamageNone, {{0.99, 1}}, Sunk},    // n = 6
      {2, 3, DamagedNew, {above(0.42)}, Sunk},  // n = 0
      {2, 3, DamagedNew, {below(0.42)}, Hit},
      {3, 3, DamagedOld, {below(0.67)}, Sunk},  // n = 1
      {3, 3, DamagedOld, {above(0.67)}, Hit},
      {5, 2, DamagedOld, {exactly(0.75)}, Sunk},  // n = 2
      {5, 2, DamagedOld, {above(0.75)}, Hit},
      {3, 1, DamagedNew, {below(0.84)}, Sunk},  // n = 3
      {3, 1, DamagedNew, {above(0.84)}, Hit},
      {4, 1, DamagedOld, {below(0.92)}, Sunk},  // n = 4
      {4, 1, DamagedOld, {above(0.92)}, Hit},
      {5, 1, DamagedOld, {}, Sunk},  // n = 5
      {6, 1, DamagedOld, {}, Sunk},  // n = 6
  };

  for (const Case& c : cases) {
    SetUp();
    test::place(7, 22, 9, {.attack = c.defense, .defense = c.defense, .damage = c.damage});
    shotStrength = static_cast<int16_t>(c.strength);
    std::uint32_t seed = c.draws.empty() ? 1 : test::seedForNarrow(c.draws);
    run().rndSeed = seed;
    fireDepthCharges(7);
    std::string name = std::to_string(c.strength) + "/" + std::to_string(c.defense) + " damage " +
                       std::to_string(c.damage) + " result " + std::to_string(c.result);
    const UnitSlot& unit = UnitTable[7];
    EXPECT_EQ(unit.defense == 0, c.result == Sunk) << name;
    EXPECT_EQ(Board[22][9], c.result == Sunk ? Sea : Sea + 20) << name;
    if (c.result == Hit) {
      EXPECT_EQ(unit.damage, c.damage == DamageNone ? int16_t{DamagedNew} : c.damage) << name;
    }
    if (c.result == Evaded) {
      EXPECT_EQ(unit.damage, DamageNone) << name;
    }
    EXPECT_TRUE(shown(c.result == Sunk ? "沈没 ！！" : c.result == Hit ? "損傷 ！！" : "回避せり ！！")) << name;
    // An undamaged target draws a second number only when it is not sunk.
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), static_cast<int>(c.draws.size())) << name;
  }
}

// Each gun and the missile set their own strength: secondary guns 3, main
// guns 4, missiles 6, whatever the shot before left. Draws just either side
// of the sinking chance of that strength pin it.
TEST_F(EnemyAttackTest, StrengthOfEachWeapon) {
  struct Case {
    void (*fire)(int);
    int defense;
    double chance;  // (floor(strength / defense) + 1) / 6
  };
  const Case cases[] = {
      {fireSecondaryGun, 1, 4.0 / 6}, {fireMainGun, 1, 5.0 / 6}, {fireMissile, 2, 4.0 / 6}, {fireMissile, 7, 1.0 / 6}};
  for (const Case& c : cases) {
    for (bool sinks : {true, false}) {
      for (int before : {0, 9}) {
        SetUp();
        test::place(7, 22, 9, {.defense = c.defense});
        shotStrength = static_cast<int16_t>(before);
        run().rndSeed = seedFor({sinks ? below(c.chance) : atLeast(c.chance), {0, 0.5}});
        c.fire(7);
        EXPECT_EQ(UnitTable[7].defense == 0, sinks) << c.chance << " " << before;
      }
    }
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
      {3, 3, 1, 3}, {2, 3, 1, 2}, {1, 3, 0, 0}, {2, 2, 1, 2}, {1, 2, 1, 1}, {3, 2, 2, 1}, {3, 1, 3, 1}, {5, 3, 2, 2},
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
  struct Case {
    bool bigger;  // a squadron of three in reach too
    int charges;  // a depth-charge section first, with nothing in its reach
    int draws;
  };
  for (Case c : {Case{false, 0, 0}, Case{true, 0, 4}, Case{false, 1, 0}}) {
    SetUp();
    EnemyEquipment[MainGun].count = 2;
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(c.charges);
    test::place(1, 24, 9, {.attack = 1, .defense = 1});
    if (c.bigger) test::place(3, 18, 9);
    std::uint32_t seed = seedFor(evasions(2));
    run().rndSeed = seed;
    enemyAttackPhase();
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), c.draws) << c.bigger << " " << c.charges;
    EXPECT_EQ(smallSubsPass, 0);
    EXPECT_EQ(firedThisPass, 0);
  }
}

// The gun pass over damaged units takes a damaged unit of defence 1 before a
// sound one of a lower slot; the pass over surface units runs to the last slot
// in use.
TEST_F(EnemyAttackTest, GunPassesToTheirBounds) {
  struct Case {
    std::vector<int> slots;
    int16_t damageOf9;
    int target;
  };
  for (const Case& c : {Case{{5, 9}, DamagedOld, 9}, Case{{28}, DamageNone, 28}}) {
    SetUp();
    EnemyEquipment[SecondaryGun].count = 1;
    for (int slot : c.slots) {
      test::place(slot, slot == 5 ? 22 : 21, slot == 5 ? 9 : 10,
                  {.defense = slot == 9 ? 1 : 2, .damage = slot == 9 ? c.damageOf9 : int16_t{DamageNone}});
    }
    recordShots();
    run().rndSeed = seedFor({{0.9, 1}, {0, 0.5}});
    enemyAttackPhase();
    ASSERT_EQ(shots.size(), 1u) << c.target;
    EXPECT_EQ(shots[0].target, c.target);
  }
}

// One missile for two forts in reach: the first fort by slot takes it.
TEST_F(EnemyAttackTest, MissileForTheFirstFortWhenOnlyOneIsLeft) {
  EnemyEquipment[Missile].count = 1;
  test::place(9, 24, 9, {.defense = 4});
  test::place(10, 26, 9, {.defense = 4});
  recordShots();
  run().rndSeed = seedFor(evasions(1));
  enemyAttackPhase();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].target, 9);
  EXPECT_EQ(EnemyEquipment[Missile].count, 0);
}

// A depth-charge salvo leaves no pass flag behind for the guns: with the
// squadron it sank gone, the main guns' first squadron pass fires nothing,
// so the one-boat squadron in their reach is spared.
TEST_F(EnemyAttackTest, NoPassFlagLeftByTheDepthCharges) {
  EnemyEquipment[DepthCharge].count = 1;
  EnemyEquipment[MainGun].count = 2;
  test::place(2, 21, 10, {.attack = 1, .defense = 1});
  test::place(1, 24, 9, {.attack = 1, .defense = 1});
  std::uint32_t seed = seedFor({{0, 0.3}, {0.84, 1}, {0, 0.5}});
  run().rndSeed = seed;
  enemyAttackPhase();
  EXPECT_EQ(UnitTable[2].defense, 0);
  EXPECT_EQ(drawsBetween(seed, run().rndSeed), 1);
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
    int missiles, fortSlot, fortDefense, difficulty, propulsion, col, row, missilesAfter;
  };
  // Game type 3: the last four missiles wait while a fort of slot 9 or 10
  // stands, unless at most a third of the propulsion, 5 x (3 + difficulty)
  // + 5, is left west of column 30.
  const Case cases[] = {
      {"four held", 4, 10, 1, 0, 60, 20, 9, 4},
      {"four held for slot 9", 4, 9, 1, 0, 60, 20, 9, 4},
      {"fifth fired", 5, 10, 1, 0, 60, 20, 9, 4},
      {"forts gone", 4, 10, 0, 0, 60, 20, 9, 3},
      {"crippled in the west", 4, 10, 1, 0, 20, 20, 9, 3},
      {"not crippled with 21", 4, 10, 1, 0, 21, 20, 9, 4},
      {"crippled on column 29", 4, 10, 1, 0, 20, 29, 10, 3},
      {"crippled on column 30", 4, 10, 1, 0, 20, 30, 9, 4},
      {"crippled with difficulty 1", 4, 10, 1, 1, 25, 20, 9, 3},
      {"not crippled with difficulty 1", 4, 10, 1, 1, 26, 20, 9, 4},
      {"the last one, crippled", 1, 10, 1, 0, 20, 20, 9, 0},
      {"the last one, forts gone", 1, 10, 0, 0, 60, 20, 9, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    difficulty = static_cast<int16_t>(c.difficulty);
    EnemyEquipment[Missile].count = static_cast<int16_t>(c.missiles);
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(c.propulsion);
    enemyCol = static_cast<int16_t>(c.col);
    enemyRow = static_cast<int16_t>(c.row);
    test::place(c.fortSlot, 40, 15, {.attack = c.fortDefense, .defense = c.fortDefense});  // out of reach
    test::place(7, enemyCol + 2, enemyRow);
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

// The ships' scan runs to the last slot in use and takes units of defence 1.
TEST_F(EnemyAttackTest, MissilesUpToTheLastSlot) {
  EnemyEquipment[Missile].count = 8;
  test::place(5, 22, 9, {.defense = 0});  // sunk
  test::place(27, 24, 9, {.defense = 1});
  test::place(28, 26, 9, {.defense = 1});
  recordShots();
  enemyAttackPhase();
  std::vector<int> targets;
  for (const Shot& shot : shots) targets.push_back(shot.target);
  EXPECT_EQ(targets, (std::vector<int>{27, 28}));
  EXPECT_EQ(EnemyEquipment[Missile].count, 6);
}

TEST_F(EnemyAttackTest, DamageStatesAdvanceAtThePhaseEnd) {
  test::place(5, 30, 9, {.attack = 2, .defense = 2, .damage = DamagedNew});
  test::place(6, 32, 9, {.attack = 2, .defense = 2, .damage = DamagedOld});
  test::place(7, 34, 9, {.attack = 0, .defense = 0, .damage = DamagedNew});
  test::place(1, 36, 9, {.damage = DamagedNew});   // the first slot
  test::place(28, 38, 9, {.damage = DamagedOld});  // the last one in use
  test::place(29, 40, 9, {.damage = DamagedOld});  // beyond unitCount
  test::place(8, 42, 9, {.defense = 1, .damage = DamagedNew});
  hqIntact = 0;
  enemyAttackPhase();
  EXPECT_EQ(UnitTable[5].damage, DamagedOld);
  EXPECT_EQ(UnitTable[6].damage, DamageNone);
  EXPECT_EQ(UnitTable[7].damage, DamagedNew);
  EXPECT_EQ(UnitTable[1].damage, DamagedOld);
  EXPECT_EQ(UnitTable[28].damage, DamageNone);
  EXPECT_EQ(UnitTable[29].damage, DamagedOld);
  EXPECT_EQ(UnitTable[8].damage, DamagedOld);
  EXPECT_EQ(Board[44][9], Sea);
}

// The weapons fire in the order depth charges, secondary guns, main guns,
// missiles; every shot evades.
TEST_F(EnemyAttackTest, WeaponsFireInTheirOrder) {
  gameType = 1;
  unitCount = 8;
  EnemyEquipment[DepthCharge].count = 3;
  EnemyEquipment[SecondaryGun].count = 2;
  EnemyEquipment[MainGun].count = 1;
  EnemyEquipment[Missile].count = 1;
  test::place(1, 21, 10);
  test::place(5, 22, 9, {.defense = 2});
  recordShots();
  run().rndSeed = seedFor(evasions(5));
  enemyAttackPhase();
  const std::string evaded = "回避せり ！！";
  const std::vector<Shot> expected = {
      {"爆雷 発射 ！", 1, evaded}, {"副砲 発射 ！", 5, evaded},     {"副砲 発射 ！", 5, evaded},
      {"主砲 発射 ！", 5, evaded}, {"ミサイル 発射 ！", 5, evaded},
  };
  EXPECT_EQ(shots, expected);
}

// Gun passes: first the damaged units of any kind, then every unit that is
// not a squadron, then squadrons of two or three boats, then (when the first
// squadron pass fired and shots remain) squadrons of any size.
TEST_F(EnemyAttackTest, GunPassesInTheirOrder) {
  struct Case {
    const char* name;
    int guns;
    std::vector<int> targets;
  };
  const Case cases[] = {
      {"four shots", 4, {6, 5, 5, 2}},
      {"five shots", 5, {6, 5, 5, 2, 3}},
      {"seven shots", 7, {6, 5, 5, 2, 3, 1, 2}},
      {"eight shots", 8, {6, 5, 5, 2, 3, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[SecondaryGun].count = static_cast<int16_t>(c.guns);
    test::place(1, 21, 10, {.attack = 1, .defense = 1});
    test::place(2, 19, 10, {.attack = 2, .defense = 2});
    test::place(3, 18, 9);
    test::place(5, 22, 9, {.defense = 2});          // evades the first shot, sinks at the second
    test::place(6, 21, 8, {.damage = DamagedOld});  // sinks at the first shot
    recordShots();
    // The cruiser sinks (n = 1, damaged), the destroyer evades, then sinks;
    // the squadrons evade.
    Draws draws = {{0, 0.67}, {0.34, 1}, {0, 0.5}, {0, 0.33}};
    for (std::size_t i = 3; i < c.targets.size(); ++i) draws.insert(draws.end(), {{0.84, 1}, {0, 0.5}});
    run().rndSeed = seedFor(draws);
    enemyAttackPhase();
    std::vector<int> targets;
    for (const Shot& shot : shots) targets.push_back(shot.target);
    EXPECT_EQ(targets, c.targets) << c.name;
    EXPECT_EQ(UnitTable[6].defense, 0) << c.name;
    EXPECT_EQ(UnitTable[5].defense, 0) << c.name;
    EXPECT_EQ(smallSubsPass, 0) << c.name;
    EXPECT_EQ(firedThisPass, 0) << c.name;
  }
}

// Units of defence 1 are shot at, sunk ones (a squadron too) are not, in
// every pass.
TEST_F(EnemyAttackTest, GunsTakeUnitsAfloatOnly) {
  EnemyEquipment[SecondaryGun].count = 4;
  test::place(5, 22, 9, {.defense = 0, .damage = DamagedOld});
  test::place(6, 21, 8, {.defense = 0});
  test::place(2, 19, 10, {.attack = 0, .defense = 0});
  test::place(3, 18, 9, {.attack = 2, .defense = 2});
  test::place(9, 21, 10, {.defense = 1});
  recordShots();
  // The fort sinks at the first shot (3 / 1, below 2/3), the squadron of two
  // evades in both squadron passes; the sunk squadron is passed over.
  run().rndSeed = seedFor({{0, 0.6}, {0.9, 1}, {0, 0.5}, {0.9, 1}, {0, 0.5}});
  enemyAttackPhase();
  std::vector<int> targets;
  for (const Shot& shot : shots) targets.push_back(shot.target);
  EXPECT_EQ(targets, (std::vector<int>{9, 3, 3}));
}

// Missiles: one at each fort in reach first, then the units that are not
// squadrons in slot order, forts again included, while more than
// 2 x gameType - 2 missiles remain (a fort of slot 9 or 10 standing).
TEST_F(EnemyAttackTest, MissilesAtFortsFirstThenInSlotOrder) {
  gameType = 2;
  unitCount = 18;
  EnemyEquipment[Missile].count = 5;
  test::place(9, 24, 9, {.defense = 4});
  test::place(10, 40, 15, {.defense = 4});  // out of reach
  test::place(5, 21, 10, {.defense = 4});
  test::place(17, 23, 8, {.defense = 4});
  test::place(2, 22, 11);
  recordShots();
  run().rndSeed = seedFor(evasions(3));
  enemyAttackPhase();
  std::vector<int> targets;
  for (const Shot& shot : shots) targets.push_back(shot.target);
  EXPECT_EQ(targets, (std::vector<int>{9, 5, 9}));
  EXPECT_EQ(EnemyEquipment[Missile].count, 2);
}

// After each depth-charge salvo the scan starts again from slot 1.
TEST_F(EnemyAttackTest, DepthChargeScanRestartsAfterEachSalvo) {
  struct Case {
    int launchers, firstBoats;
    std::vector<int> targets;
  };
  const Case cases[] = {
      {5, 2, {1, 1, 1}},  // salvos of 2, 2 and 1 at slot 1; slot 2 waits
      {1, 3, {2}},        // one launcher spares the three boats of slot 1
      {4, 3, {1, 2}},     // 3, then 1 launcher left for three boats: none; slot 2 is next
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[DepthCharge].count = static_cast<int16_t>(c.launchers);
    test::place(1, 21, 10, {.attack = c.firstBoats, .defense = c.firstBoats});
    test::place(2, 19, 10, {.attack = 2, .defense = 2});
    recordShots();
    run().rndSeed = seedFor(evasions(4));
    enemyAttackPhase();
    std::vector<int> targets;
    for (const Shot& shot : shots) targets.push_back(shot.target);
    EXPECT_EQ(targets, c.targets) << c.launchers << " launchers";
  }
}

// Each weapon's reach against a unit, at its bound and one hex beyond, by
// columns and by rows (withinReach from the battleship on (20, 9)).
TEST_F(EnemyAttackTest, ReachOfEachWeaponAgainstUnits) {
  struct Case {
    EquipmentKind weapon;
    int c, r;
    bool shot;
  };
  const Case cases[] = {
      {DepthCharge, 21, 10, true},   {DepthCharge, 24, 9, false},  {DepthCharge, 20, 11, false},
      {SecondaryGun, 24, 9, true},   {SecondaryGun, 26, 9, false}, {SecondaryGun, 21, 11, true},
      {SecondaryGun, 21, 12, false}, {MainGun, 26, 9, true},       {MainGun, 28, 9, false},
      {MainGun, 21, 12, true},       {MainGun, 20, 13, false},     {Missile, 30, 9, true},
      {Missile, 32, 9, false},       {Missile, 21, 14, true},      {Missile, 20, 15, false},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyEquipment[c.weapon].count = 1;
    // Depth charges take squadrons only, missiles anything else.
    test::place(c.weapon == DepthCharge ? 2 : 5, c.c, c.r, {.attack = 2, .defense = 2});
    recordShots();
    run().rndSeed = seedFor(evasions(1));
    enemyAttackPhase();
    EXPECT_EQ(shots.size(), c.shot ? 1u : 0u) << c.weapon << " at " << c.c << "," << c.r;
  }
}

// Each weapon takes the headquarters first when (44 - col) + |row - 9| is
// below 2 x reach + 1, and spends a shot on it also when it has fallen.
TEST_F(EnemyAttackTest, HeadquartersReachOfEachWeapon) {
  struct Hex {
    int c, r;
  };
  struct Case {
    EquipmentKind weapon;
    Hex at;
    bool reaches;
  };
  const Case cases[] = {
      {DepthCharge, {44, 7}, true},  {DepthCharge, {44, 5}, false},  {DepthCharge, {42, 9}, true},
      {DepthCharge, {40, 9}, false}, {SecondaryGun, {44, 5}, true},  {SecondaryGun, {44, 3}, false},
      {SecondaryGun, {40, 9}, true}, {SecondaryGun, {38, 9}, false}, {MainGun, {38, 9}, true},
      {MainGun, {36, 9}, false},     {MainGun, {44, 3}, true},       {Missile, {34, 9}, true},
      {Missile, {32, 9}, false},     {Missile, {40, 3}, true},       {Missile, {39, 2}, false},
  };
  // One depth charge spent on the headquarters leaves none for the squadron.
  enemyCol = 44;
  enemyRow = 7;
  EnemyEquipment[DepthCharge].count = 1;
  test::place(1, 43, 8, {.attack = 2, .defense = 2});
  recordShots();
  enemyAttackPhase();
  EXPECT_EQ(hqIntact, 0);
  EXPECT_TRUE(shots.empty());

  for (const Case& c : cases) {
    for (int fallen : {0, 1}) {
      SetUp();
      EnemyEquipment[c.weapon].count = 2;
      enemyCol = static_cast<int16_t>(c.at.c);
      enemyRow = static_cast<int16_t>(c.at.r);
      if (fallen) {
        hqIntact = 0;
        Board[44][9] = Sea;
      }
      // Targets next to the battleship: a squadron of two and a destroyer.
      test::place(1, c.at.c - 1, c.at.r + 1, {.attack = 2, .defense = 2});
      test::place(5, c.at.c - 2, c.at.r, {.defense = 2});
      std::vector<int16_t> board(&Board[0][0], &Board[0][0] + sizeof Board / sizeof Board[0][0]);
      recordShots();
      run().rndSeed = seedFor(evasions(2));
      enemyAttackPhase();
      std::string name = std::to_string(c.weapon) + " from " + std::to_string(c.at.c) + "," + std::to_string(c.at.r) +
                         (fallen ? ", fallen" : "");
      EXPECT_EQ(hqIntact, c.reaches || fallen ? 0 : 1) << name;
      EXPECT_EQ(Board[44][9], c.reaches || fallen ? Sea : Sea + 10) << name;
      board[44 * kBoardRows + 9] = Board[44][9];
      EXPECT_TRUE(std::equal(board.begin(), board.end(), &Board[0][0])) << name << ": the Board changed elsewhere";
      if (c.weapon == DepthCharge) {
        // One salvo at the squadron: of 2, or of 1 when the headquarters took a charge.
        EXPECT_EQ(shots.size(), 1u) << name;
        EXPECT_EQ(shotStrength, c.reaches ? 1 : 2) << name;
      } else if (c.weapon == Missile) {
        EXPECT_EQ(shots.size(), 1u) << name;  // one missile per unit
        EXPECT_EQ(EnemyEquipment[Missile].count, c.reaches ? 0 : 1) << name;
      } else {
        EXPECT_EQ(shots.size(), c.reaches ? 1u : 2u) << name;
      }
    }
  }
}

// A gun kind whose one shot went at the headquarters has nothing left for
// the units in its reach, damaged or sound.
TEST_F(EnemyAttackTest, NoGunShotLeftOnceTheHeadquartersTookIt) {
  struct Case {
    EquipmentKind gun;
    int c;  // the battleship's column on row 9, the headquarters in reach
  };
  for (Case k : {Case{SecondaryGun, 40}, Case{MainGun, 38}}) {
    SetUp();
    enemyCol = static_cast<int16_t>(k.c);
    EnemyEquipment[k.gun].count = 1;
    test::place(5, k.c - 2, 9, {.defense = 2, .damage = DamagedOld});
    test::place(7, k.c + 1, 10);
    recordShots();
    std::uint32_t seed = seedFor(evasions(2));
    run().rndSeed = seed;
    enemyAttackPhase();
    EXPECT_EQ(hqIntact, 0) << k.gun;
    EXPECT_TRUE(shots.empty()) << k.gun;
    EXPECT_EQ(drawsBetween(seed, run().rndSeed), 0) << k.gun;
  }
}

// Whatever lets a missile go at the ships, a spent Missile count fires none:
// one missile for two ships in reach is one shot.
TEST_F(EnemyAttackTest, TheLastMissileIsTheLastShot) {
  struct Case {
    const char* name;
    int gameType, fortDefense, propulsion;
  };
  const Case cases[] = {
      {"crippled in the west", 3, 1, 20},
      {"forts gone", 3, 0, 60},
      {"nothing held back in game type 1", 1, 0, 60},
  };
  for (const Case& k : cases) {
    SetUp();
    gameType = static_cast<int16_t>(k.gameType);
    unitCount = static_cast<int16_t>(10 * k.gameType - 2);
    EnemyEquipment[Missile].count = 1;
    EnemyEquipment[Propulsion].count = static_cast<int16_t>(k.propulsion);
    if (k.gameType > 1) {
      for (int slot : {9, 10}) test::place(slot, 40, slot == 9 ? 13 : 15, {.attack = 6, .defense = k.fortDefense});
    }
    test::place(5, 22, 9);
    test::place(7, 18, 9);
    recordShots();
    run().rndSeed = seedFor(evasions(2));
    enemyAttackPhase();
    std::vector<int> targets;
    for (const Shot& shot : shots) targets.push_back(shot.target);
    EXPECT_EQ(targets, (std::vector<int>{5})) << k.name;
    EXPECT_EQ(EnemyEquipment[Missile].count, 0) << k.name;
  }
}

// The headquarters hex is sea from the shot that destroys it on, not only
// at the phase end: a run that stops at the next shot's key wait dumps it
// so. Only that element changes; the edges beside it keep their terrain.
TEST_F(EnemyAttackTest, TheHeadquartersLeavesTheBoardWithItsShot) {
  enemyCol = 40;
  EnemyEquipment[SecondaryGun].count = 2;
  Board[44][8] = Land;
  Board[44][10] = MineRight;
  Board[43][9] = Land;
  Board[45][9] = MineRight;
  test::place(5, 38, 9, {.defense = 2});
  begin(std::string(10, ' '));
  messageTime = 9;
  std::vector<std::pair<int, int>> atPolls;  // Board(44, 9) and hqIntact
  run().onKeyPoll = [&](bool) { atPolls.push_back({Board[44][9], hqIntact}); };
  run().rndSeed = seedFor(evasions(1));
  enemyAttackPhase();
  ASSERT_FALSE(atPolls.empty());
  EXPECT_EQ(atPolls[0], (std::pair<int, int>{Sea, 0}));
  EXPECT_EQ(Board[44][9], Sea);
  EXPECT_EQ(Board[44][8], Land);
  EXPECT_EQ(Board[44][10], MineRight);
  EXPECT_EQ(Board[43][9], Land);
  EXPECT_EQ(Board[45][9], MineRight);
}

// Once the headquarters has fallen a unit of the player may stand on its
// hex. Every shot that takes the headquarters again, and the end of every
// attack phase, remove only the headquarters' digit: the unit's mark stays,
// from the shot on (read at the key wait of the shot that follows, at the
// unit itself) to the phase end. Each shot evades.
TEST_F(EnemyAttackTest, TheFallenHeadquartersHexKeepsTheMarkOfAUnitOnIt) {
  struct Case {
    const char* name;
    EquipmentKind weapon;  // two of them; Propulsion for none
    int enemyCol;          // on row 9, the headquarters in the weapon's reach
    int slot;              // the unit on (44, 9), or 0
    int defense;
    bool marked;  // the unit's digit on the Board, or (no unit) the headquarters'
    int atShot;   // Board(44, 9) at the first key wait, -1 for none
    int atEnd;
  };
  const Case cases[] = {
      {"depth charges, a squadron", DepthCharge, 42, 1, 2, true, Sea + 10, Sea + 10},
      {"secondary guns, a squadron", SecondaryGun, 40, 2, 3, true, Sea + 10, Sea + 10},
      {"main guns, a cruiser", MainGun, 38, 7, 3, true, Sea + 20, Sea + 20},
      {"missiles, a destroyer", Missile, 36, 5, 2, true, Sea + 20, Sea + 20},
      {"the phase end, a carrier", Propulsion, 20, 6, 2, true, -1, Sea + 20},
      {"the phase end, a squadron of one boat", Propulsion, 20, 3, 1, true, -1, Sea + 10},
      {"the phase end, the destroyer of the last slot in use", Propulsion, 20, 28, 2, true, -1, Sea + 20},
      {"the phase end, a squadron sunk there", Propulsion, 20, 4, 0, false, -1, Sea},
      {"the phase end, the headquarters' digit alone", Propulsion, 20, 0, 0, true, -1, Sea},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    begin(std::string(10, ' '));
    messageTime = 9;
    hqIntact = 0;
    Board[44][9] = Sea;
    if (k.slot) {
      test::place(k.slot, 44, 9, {.attack = k.defense, .defense = k.defense, .marked = k.marked});
    } else if (k.marked) {
      Board[44][9] = Sea + 10;  // a battleship sailed onto the standing headquarters
    }
    if (k.weapon != Propulsion) EnemyEquipment[k.weapon].count = 2;
    enemyCol = static_cast<int16_t>(k.enemyCol);
    std::vector<int> atPolls;
    run().onKeyPoll = [&](bool) { atPolls.push_back(Board[44][9]); };
    run().rndSeed = seedFor(evasions(1));
    enemyAttackPhase();
    EXPECT_EQ(hqIntact, 0);
    if (k.atShot >= 0) {
      ASSERT_FALSE(atPolls.empty());
      EXPECT_EQ(atPolls[0], k.atShot);
      EXPECT_EQ(UnitTable[k.slot].defense, k.defense);  // the shot at it missed
    } else {
      EXPECT_TRUE(atPolls.empty());
    }
    EXPECT_EQ(Board[44][9], k.atEnd);
    if (k.weapon != Propulsion) {
      EXPECT_EQ(EnemyEquipment[k.weapon].count, k.weapon == Missile ? 0 : 2);
    }
  }
}

// The phase ends by drawing the battleship over whatever shares its hex: a
// squadron or a damaged ship it rammed and left afloat, or the fallen
// headquarters it stands on.
TEST_F(EnemyAttackTest, BattleshipOnTopOfItsHexAtThePhaseEnd) {
  struct Case {
    const char* name;
    int c, r;
    int slot;  // a unit on the battleship's hex, or 0
    int16_t damage;
  };
  const Case cases[] = {
      {"a squadron", 20, 9, 2, DamageNone},
      {"a rammed cruiser", 20, 9, 7, DamagedNew},
      {"the headquarters", 44, 9, 0, DamageNone},
  };
  for (const Case& k : cases) {
    SetUp();
    buildSprites();
    enemyCol = static_cast<int16_t>(k.c);
    enemyRow = static_cast<int16_t>(k.r);
    if (k.slot) test::place(k.slot, k.c, k.r, {.attack = 2, .defense = 2, .damage = k.damage});
    if (k.c == 44) {
      hqIntact = 0;
      Board[44][9] = Sea;
    }
    enemyAttackPhase();
    auto hex = [&] {
      std::vector<std::uint32_t> pixels;
      for (int y = cellY(k.r); y <= cellY(k.r) + 20; ++y) {
        for (int x = cellX(k.c); x <= cellX(k.c) + 20; ++x) pixels.push_back(layerPixel(x, y));
      }
      return pixels;
    };
    std::vector<std::uint32_t> shown = hex();
    putImage(0, cellX(k.c), cellY(k.r), true, 20, 20, battleshipImage);
    frameEnemyCell();
    EXPECT_EQ(hex(), shown) << k.name;
  }
}

// The panel of one shot: weapon line (60, 7) in colour 2, target line
// (60, 9) in colour 6, result line (60, 11) in the result's colour, padded
// to 17 columns; the target and result lines are cleared over 20 columns
// from 59 first, and after the result 16 columns from (57, 12), after a sinking
// also 20 from (56, 8). The panel is filled with X beforehand.
TEST_F(EnemyAttackTest, PanelOfAShot) {
  struct Case {
    void (*fire)(int);
    int slot, defense;
    int16_t damage;
    Draws draws;
    const char* weapon;  // with its padding of X to column 79
    const char* target;
    const char* result;
    int color;
    bool sinks;
  };
  const Case cases[] = {
      {fireSecondaryGun,
       5,
       2,
       DamageNone,
       {{0.84, 1}, {0, 0.5}},
       "副砲 発射 ！XXXXXXXX",
       "駆逐艦    ",
       "回避せり ！！    ",
       5,
       false},
      {fireMainGun,
       7,
       3,
       DamageNone,
       {{0.84, 1}, {0.6, 1}},
       "主砲 発射 ！XXXXXXXX",
       "巡洋艦    ",
       "損傷 ！！        ",
       6,
       false},
      {fireMissile, 9, 1, DamageNone, {any}, "ミサイル 発射 ！XXXX", "要塞砲    ", "爆発 ！！        ", 3, true},
      {fireSecondaryGun,
       6,
       2,
       DamagedOld,
       {{0, 0.6}},
       "副砲 発射 ！XXXXXXXX",
       "航空母艦  ",
       "沈没 ！！        ",
       3,
       true},
      {fireDepthCharges,
       1,
       3,
       DamageNone,
       {{0.84, 1}, {0.6, 1}},
       "爆雷 発射 ！XXXXXXXX",
       "潜水艦    ",
       "一部の艦沈没 ！  ",
       6,
       false},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int row = 6; row <= 12; ++row) {
      locate(0, 0, row);
      printText(0, std::string(80, 'X'));
    }
    test::place(c.slot, 22, 9, {.attack = c.defense, .defense = c.defense, .damage = c.damage});
    shotStrength = 3;
    run().rndSeed = seedFor(c.draws);
    c.fire(c.slot);
    std::vector<std::string> text = lines();
    const std::string x(80, 'X');
    EXPECT_EQ(text[7], std::string(60, 'X') + c.weapon) << c.weapon;
    EXPECT_EQ(text[8], c.sinks ? std::string(56, 'X') + std::string(20, ' ') + "XXXX" : x) << c.result;
    EXPECT_EQ(text[9], std::string(59, 'X') + " 攻撃目標 " + c.target + "X") << c.target;
    EXPECT_EQ(text[10], x);
    EXPECT_EQ(text[11], std::string(59, 'X') + " " + c.result + "  X") << c.result;
    EXPECT_EQ(text[12], std::string(57, 'X') + std::string(16, ' ') + "XXXXXXX") << c.result;
    EXPECT_EQ(cell(60, 7).color, 2);
    EXPECT_EQ(cell(59, 9).color, 2);  // the blanks are printed before the colour changes
    EXPECT_EQ(cell(60, 9).color, 6);
    EXPECT_EQ(cell(60, 11).color, c.color) << c.result;
  }
}

// The phase's title, and the line it clears at (58, 6).
TEST_F(EnemyAttackTest, PhaseTitle) {
  locate(0, 0, 6);
  printText(0, std::string(80, 'X'));
  enemyAttackPhase();
  std::vector<std::string> text = lines();
  EXPECT_EQ(text[0], std::string(59, ' ') + "敵戦艦 攻撃フェイズ");
  EXPECT_EQ(cell(59, 0).color, 3);
  EXPECT_EQ(text[6], std::string(58, 'X') + std::string(21, ' ') + "X");
  EXPECT_NE(text[22].find("敵艦 装備"), std::string::npos);  // the equipment panel
}

// While the target line is held, three dotted frames in colour 5 mark the
// target: (10c - 9, 20r - 19)-(10c + 11, 20r) and the two inside it.
TEST_F(EnemyAttackTest, DottedFramesAroundTheTarget) {
  const int c = 22, r = 9;
  test::place(5, c, r, {.defense = 2});
  std::vector<std::uint32_t> layer;
  begin(std::string(10, ' '));
  messageTime = 9;
  run().onKeyPoll = [&](bool) {
    if (layer.empty()) layer = graphicsPixels(window());
  };
  run().rndSeed = seedFor({{0.84, 1}, {0, 0.5}});
  fireSecondaryGun(5);
  ASSERT_FALSE(layer.empty());
  auto marked = [&](int x, int y) { return layer[y * 640 + x] == graphicsColor(5); };
  auto markedOnRow = [&](int y, int x1, int x2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += marked(x, y);
    return n;
  };
  auto markedOnColumn = [&](int x, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) n += marked(x, y);
    return n;
  };
  for (int k = 0; k < 3; ++k) {
    int x1 = 10 * c - 9 + k, y1 = 20 * r - 19 + k, x2 = 10 * c + 11 - k, y2 = 20 * r - k;
    EXPECT_GT(markedOnRow(y1, x1 + 3, x2 - 3), 0) << "top of frame " << k;
    EXPECT_GT(markedOnRow(y2, x1 + 3, x2 - 3), 0) << "bottom of frame " << k;
    EXPECT_GT(markedOnColumn(x1, y1 + 3, y2 - 3), 0) << "left of frame " << k;
    EXPECT_GT(markedOnColumn(x2, y1 + 3, y2 - 3), 0) << "right of frame " << k;
  }
  // Nothing outside the outer frame, nothing inside the inner one.
  EXPECT_EQ(markedOnRow(20 * r - 20, 0, 639), 0);
  EXPECT_EQ(markedOnRow(20 * r + 1, 0, 639), 0);
  EXPECT_EQ(markedOnColumn(10 * c - 10, 0, 383), 0);
  EXPECT_EQ(markedOnColumn(10 * c + 12, 0, 383), 0);
  int inside = 0;
  for (int y = 20 * r - 16; y <= 20 * r - 3; ++y) inside += markedOnRow(y, 10 * c - 6, 10 * c + 8);
  EXPECT_EQ(inside, 0);
}

// A sunk unit's hex is filled over (10c - 9, 20r - 20)-(10c + 10, 20r - 1):
// sea for a ship, land for a fort; then framed again.
TEST_F(EnemyAttackTest, SunkUnitsHexIsPaintedOver) {
  for (int slot : {7, 9}) {
    SetUp();
    const int c = 22, r = 9;
    fillBox(0, 0, 0, 470, 345, 14);
    test::place(slot, c, r, {.defense = 1});
    fireMissile(slot);
    ASSERT_EQ(UnitTable[slot].defense, 0);
    test::expectHexPaintedOver(c, r, slot == 9 ? 9 : 11, 14);
  }
}

// The images the phase end leaves: units damaged in this phase show the
// Damaged variant, the others Ready, sunk units nothing; the fallen
// headquarters at (431, 160); the battleship on its hex. Drawing each of
// them once more changes nothing.
TEST_F(EnemyAttackTest, ImagesAtThePhaseEnd) {
  buildSprites();
  fillBox(0, 0, 0, 470, 345, 14);
  test::place(5, 30, 9, {.defense = 2, .damage = DamagedNew});
  test::place(6, 32, 9, {.defense = 2, .damage = DamagedOld});
  test::place(7, 34, 9);
  test::place(8, 36, 9, {.defense = 0});
  hqIntact = 0;
  enemyAttackPhase();
  auto box = [](int x0, int y0) {
    std::vector<std::uint32_t> pixels;
    for (int y = y0 - 1; y <= y0 + 21; ++y) {
      for (int x = x0 - 1; x <= x0 + 21; ++x) pixels.push_back(layerPixel(x, y));
    }
    return pixels;
  };
  struct Expected {
    int slot;
    SpriteVariant variant;
  };
  for (Expected e : {Expected{5, Damaged}, Expected{6, Ready}, Expected{7, Ready}}) {
    int x = cellX(UnitTable[e.slot].col), y = cellY(UnitTable[e.slot].row);
    std::vector<std::uint32_t> shown = box(x, y);
    drawUnit(e.slot, e.variant);
    EXPECT_EQ(box(x, y), shown) << e.slot;
    drawUnit(e.slot, e.variant == Damaged ? Ready : Damaged);
    EXPECT_NE(box(x, y), shown) << e.slot;
  }
  EXPECT_EQ(layerPixel(cellX(36) + 10, cellY(9) + 10), graphicsColor(14));  // the sunk one is not drawn
  std::vector<std::uint32_t> hq = box(431, 160);
  putImage(0, 431, 160, true, 20, 20, hqImages[1]);
  EXPECT_EQ(box(431, 160), hq);
  std::vector<std::uint32_t> ship = box(cellX(enemyCol), cellY(enemyRow));
  putImage(0, cellX(enemyCol), cellY(enemyRow), true, 20, 20, battleshipImage);
  frameEnemyCell();
  EXPECT_EQ(box(cellX(enemyCol), cellY(enemyRow)), ship);
}
// The target's image at the two pauses of a shot: Commanded with the target
// line; with the result Damaged for a sinking, Finished for a damaged unit,
// Ready for a squadron that lost a boat and for an evasion. Drawing the
// expected image once more over the hex's inside changes nothing.
TEST_F(EnemyAttackTest, TargetImagesDuringAShot) {
  struct Case {
    int slot, defense;
    Draws draws;
    SpriteVariant atResult;
    int color;  // of the result line, though the key wait set colour 4
  };
  const Case cases[] = {
      {7, 1, {{0, 0.6}}, Damaged, 3},              // 3 / 1 sinks below 2/3
      {7, 3, {{0.84, 1}, {0.6, 1}}, Finished, 6},  // damaged
      {1, 3, {{0.84, 1}, {0.6, 1}}, Ready, 6},     // a boat lost
      {7, 3, {{0.84, 1}, {0, 0.5}}, Ready, 5},     // evaded
  };
  for (const Case& c : cases) {
    SetUp();
    buildSprites();
    const int col = 22, row = 9;
    test::place(c.slot, col, row, {.attack = c.defense, .defense = c.defense});
    std::vector<std::vector<std::uint32_t>> layers;
    begin(std::string(10, ' '));
    messageTime = 9;
    std::vector<int> colors;
    std::vector<std::string> targetLines;
    run().onKeyPoll = [&](bool) {
      layers.push_back(graphicsPixels(window()));
      colors.push_back(cell(60, 11).color);
      targetLines.push_back(trimmed(lines()[9]));
    };
    run().rndSeed = seedFor(c.draws);
    shotStrength = 3;
    fireSecondaryGun(c.slot);
    ASSERT_EQ(layers.size(), 2u) << c.slot;
    EXPECT_EQ(colors[1], c.color) << c.slot;
    EXPECT_EQ(targetLines[0], std::string("攻撃目標 ") + unitNameOf(c.slot)) << c.slot;  // shown while held
    auto inside = [&](const std::vector<std::uint32_t>& layer) {
      std::vector<std::uint32_t> pixels;
      for (int y = 20 * row - 16; y <= 20 * row - 3; ++y) {
        for (int x = 10 * col - 6; x <= 10 * col + 8; ++x) pixels.push_back(layer[y * 640 + x]);
      }
      return pixels;
    };
    // With the result the hex is framed again: its top edge is black.
    for (int x = 10 * col - 9; x <= 10 * col + 11; ++x) {
      EXPECT_EQ(layers[1][(20 * row - 20) * 640 + x], graphicsColor(0)) << c.slot << ": " << x;
    }
    UnitKind kind = unitKindOf(c.slot);
    for (int pause = 0; pause < 2; ++pause) {
      SpriteVariant variant = pause == 0 ? Commanded : c.atResult;
      putImage(0, cellX(col), cellY(row), true, 20, 20, shipImages[kind][variant]);
      EXPECT_EQ(inside(graphicsPixels(window())), inside(layers[pause])) << c.slot << " pause " << pause;
    }
  }
}
// The battleship is drawn at the phase start and again before the guns of
// each kind and the missiles fire: a squadron sharing its hex is drawn over
// it by every shot at it, and the next kind's first shot elsewhere shows the
// battleship on its hex again.
TEST_F(EnemyAttackTest, BattleshipRedrawnBeforeEachWeapon) {
  buildSprites();
  gameType = 1;
  unitCount = 8;
  EnemyEquipment[DepthCharge].count = 1;
  EnemyEquipment[SecondaryGun].count = 2;
  EnemyEquipment[MainGun].count = 2;
  EnemyEquipment[Missile].count = 1;
  test::place(1, 20, 9, {.attack = 2, .defense = 2});  // on the battleship's hex
  test::place(5, 22, 9, {.defense = 2});               // secondary guns' reach
  test::place(6, 26, 9, {.defense = 2});               // main guns' reach
  test::place(7, 28, 9);                               // missiles' reach
  std::vector<std::vector<std::uint32_t>> layers;
  begin(std::string(40, ' '));
  messageTime = 9;
  run().onKeyPoll = [&](bool) { layers.push_back(graphicsPixels(window())); };
  // Depth charge at the squadron: evades. Secondary guns: the destroyer
  // sinks, the squadron evades. Main guns: the carrier sinks, the squadron
  // evades. Then one missile at the cruiser.
  run().rndSeed = seedFor({{0.84, 1}, {0, 0.5}, {0, 0.3}, {0.84, 1}, {0, 0.5}, {0, 0.4}, {0.84, 1}, {0, 0.5}});
  enemyAttackPhase();
  ASSERT_EQ(layers.size(), 12u);  // six shots, two pauses each
  auto inside = [](const std::vector<std::uint32_t>& layer) {
    std::vector<std::uint32_t> pixels;
    for (int y = cellY(9) + 4; y <= cellY(9) + 17; ++y) {
      for (int x = cellX(20) + 3; x <= cellX(20) + 17; ++x) pixels.push_back(layer[y * 640 + x]);
    }
    return pixels;
  };
  putImage(0, cellX(20), cellY(9), true, 20, 20, battleshipImage);
  std::vector<std::uint32_t> battleship = inside(graphicsPixels(window()));
  // The squadron's image is on the hex after each shot at it.
  for (int pause : {1, 5, 9}) EXPECT_NE(inside(layers[pause]), battleship) << pause;
  // The first pause of each gun kind's first shot and of the missile.
  for (int pause : {2, 6, 10}) EXPECT_EQ(inside(layers[pause]), battleship) << pause;

  // The phase start: a depth charge at a squadron next to the battleship
  // shows the battleship on its hex.
  SetUp();
  buildSprites();
  EnemyEquipment[DepthCharge].count = 1;
  test::place(1, 21, 10, {.attack = 1, .defense = 1});
  layers.clear();
  begin(std::string(10, ' '));
  messageTime = 9;
  run().onKeyPoll = [&](bool) { layers.push_back(graphicsPixels(window())); };
  run().rndSeed = seedFor({{0.84, 1}, {0, 0.5}});
  enemyAttackPhase();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(inside(layers[0]), battleship);
}
}  // namespace
