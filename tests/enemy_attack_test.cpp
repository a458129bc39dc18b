// Tests of the enemy attack routines: the outcome table of a shot, the
// depth-charge salvos, the order of the gun passes, the missiles held back
// for the forts, and the damage states at the end of the phase.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "enemy/battleship.h"
#include "enemy/phases.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

using test::drawsBetween;
using test::seedFor;
using test::above;
using test::any;
using test::atLeast;
using test::below;
using test::Draws;
using test::exactly;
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
      for (std::uint32_t& p : window().graphicsLayer) {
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
      {2, 3, DamageNone, {below(1.0 / 6)}, Sunk},                 // n = 0
      {2, 3, DamageNone, {atLeast(1.0 / 6), above(0.5)}, Hit},
      {2, 3, DamageNone, {atLeast(1.0 / 6), exactly(0.5)}, Evaded},
      {3, 3, DamageNone, {below(1.0 / 3)}, Sunk},                 // n = 1
      {3, 3, DamageNone, {atLeast(1.0 / 3), above(0.5)}, Hit},
      {3, 3, DamageNone, {atLeast(1.0 / 3), below(0.5)}, Evaded},
      {6, 4, DamageNone, {atLeast(1.0 / 3), above(0.5)}, Hit},    // floor(1.5) = 1
      {5, 2, DamageNone, {below(0.5)}, Sunk},                     // n = 2
      {5, 2, DamageNone, {exactly(0.5), above(0.5)}, Hit},
      {3, 1, DamageNone, {below(2.0 / 3)}, Sunk},                 // n = 3
      {3, 1, DamageNone, {atLeast(2.0 / 3), exactly(0.5)}, Evaded},
      {4, 1, DamageNone, {below(5.0 / 6)}, Sunk},                 // n = 4
      {4, 1, DamageNone, {atLeast(5.0 / 6), above(0.5)}, Hit},
      {5, 1, DamageNone, {{0.99, 1}}, Sunk},                      // n = 5
      {6, 1, DamageNone, {{0.99, 1}}, Sunk},                      // n = 6
      {2, 3, DamagedNew, {above(0.42)}, Sunk},                    // n = 0
      {2, 3, DamagedNew, {below(0.42)}, Hit},
      {3, 3, DamagedOld, {below(0.67)}, Sunk},                    // n = 1
      {3, 3, DamagedOld, {above(0.67)}, Hit},
      {5, 2, DamagedOld, {exactly(0.75)}, Sunk},                  // n = 2
      {5, 2, DamagedOld, {above(0.75)}, Hit},
      {3, 1, DamagedNew, {below(0.84)}, Sunk},                    // n = 3
      {3, 1, DamagedNew, {above(0.84)}, Hit},
      {4, 1, DamagedOld, {below(0.92)}, Sunk},                    // n = 4
      {4, 1, DamagedOld, {above(0.92)}, Hit},
      {5, 1, DamagedOld, {}, Sunk},                               // n = 5
      {6, 1, DamagedOld, {}, Sunk},                               // n = 6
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
      {"爆雷 発射 ！", 1, evaded},   {"副砲 発射 ！", 5, evaded}, {"副砲 発射 ！", 5, evaded},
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
      {DepthCharge, {44, 7}, true},   {DepthCharge, {44, 5}, false}, {DepthCharge, {42, 9}, true},
      {DepthCharge, {40, 9}, false},  {SecondaryGun, {44, 5}, true}, {SecondaryGun, {44, 3}, false},
      {SecondaryGun, {40, 9}, true},  {SecondaryGun, {38, 9}, false}, {MainGun, {38, 9}, true},
      {MainGun, {36, 9}, false},      {MainGun, {44, 3}, true},       {Missile, {34, 9}, true},
      {Missile, {32, 9}, false},      {Missile, {40, 3}, true},       {Missile, {39, 2}, false},
  };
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
      recordShots();
      run().rndSeed = seedFor(evasions(2));
      enemyAttackPhase();
      std::string name = std::to_string(c.weapon) + " from " + std::to_string(c.at.c) + "," + std::to_string(c.at.r) +
                         (fallen ? ", fallen" : "");
      EXPECT_EQ(hqIntact, c.reaches || fallen ? 0 : 1) << name;
      EXPECT_EQ(Board[44][9], c.reaches || fallen ? Sea : Sea + 10) << name;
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

}  // namespace
