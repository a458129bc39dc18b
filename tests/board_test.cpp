// The random map and the deployment: their invariants over many seeds, the
// exact rules of placement, and the battleship's equipment and start.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "game/deploy.h"
#include "game/map.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

class BoardTest : public test::GameTest {
 protected:
  void generateFrom(std::uint32_t seed) {
    run().rndSeed = seed;
    generateMap();
  }
};

}  // namespace

TEST_F(BoardTest, MapInvariantsOverManySeeds) {
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    generateFrom(seed * 2654435761u);
    for (int c = 0; c <= 46; ++c) ASSERT_EQ(Board[c][0], OffBoard);
    for (int r = 0; r <= 17; ++r) ASSERT_EQ(Board[0][r], OffBoard);
    for (int c = 1; c <= 46; ++c) {
      ASSERT_EQ(Board[c][1], Land);
      ASSERT_EQ(Board[c][17], Land);
      for (int r : {2, 16}) {
        bool land = c < 3 || c > 44 || c == 31 || c == 32;
        ASSERT_EQ(Board[c][r], land ? Land : Sea) << c << "," << r;
      }
    }
    for (int r = 3; r <= 15; ++r) {
      for (int c = 1; c <= 46; ++c) {
        int16_t v = Board[c][r];
        if (isHex(c, r)) {
          ASSERT_NE(v, MineRight) << c << "," << r;
          if (c >= 2 && c <= 12) {
            ASSERT_EQ(v, Sea) << c << "," << r;
          }
        } else {
          ASSERT_NE(v, MineLowerLeft);
          ASSERT_NE(v, MineUpperLeft);
          // A land hex is land over its full width.
          if (Board[c - 1][r] == Land && c - 1 > 1) {
            ASSERT_EQ(v, Land) << c << "," << r;
          }
        }
      }
    }
    ASSERT_EQ(Board[44][9], 15);
  }
}

TEST_F(BoardTest, MapIsAFunctionOfTheSeedAndDrawsOncePerRolledTest) {
  generateFrom(12345);
  int16_t first[kBoardColumns][kBoardRows];
  std::memcpy(first, Board, sizeof Board);
  std::uint32_t after = run().rndSeed;
  std::memset(Board, 0, sizeof Board);
  generateFrom(12345);
  EXPECT_EQ(std::memcmp(first, Board, sizeof Board), 0);
  EXPECT_EQ(run().rndSeed, after);

  // Count the draws: 208 hexes roll at least once, a land hex once, a
  // minefield three or four times, sea twice.
  int draws = 0;
  for (std::uint32_t s = 12345; s != after && draws < 2000; s = test::stepSeed(s)) ++draws;
  int expected = 0;
  for (int r = 3; r <= 15; ++r) {
    for (int c = 13; c <= 44; ++c) {
      if (!isHex(c, r) || (c == 44 && r == 9)) continue;
      int16_t hex = Board[c][r], right = Board[c + 1][r];
      if (hex == Land)
        expected += 1;
      else if (hex == MineLowerLeft)
        expected += 3;
      else if (hex == MineUpperLeft || right == MineRight)
        expected += 4;
      else
        expected += 2;
    }
  }
  // The headquarters hides its own roll: its right half tells land (1 draw)
  // or a MineRight (4); plain sea there was sea or a left-edge minefield.
  int hq = draws - expected;
  if (Board[45][9] == Land)
    EXPECT_EQ(hq, 1);
  else if (Board[45][9] == MineRight)
    EXPECT_EQ(hq, 4);
  else
    EXPECT_TRUE(hq >= 2 && hq <= 4) << hq;
}

TEST_F(BoardTest, MineRightRolledNextToTheEastLandEndsInTheRightHalf) {
  // Find a seed whose map has a MineRight in element (45, r) of an odd row.
  bool found = false;
  for (std::uint32_t seed = 1; seed < 3000 && !found; ++seed) {
    generateFrom(seed * 97u);
    for (int r = 3; r <= 15; r += 2) {
      if (Board[45][r] == MineRight) {
        found = true;
        EXPECT_EQ(Board[44][r], (r == 9) ? 15 : Sea);
        EXPECT_EQ(Board[46][r], Land);
      }
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(BoardTest, PinnedMapOfTheFirstSeedOfTenOClockSeven) {
  // 204 XOR 7: the seed of a first game started at hh:mm:07.
  generateFrom(203);
  std::string rows;
  for (int r = 1; r <= 17; ++r) {
    for (int c = 1; c <= 46; ++c) rows += static_cast<char>('0' + Board[c][r] % 10);
    rows += '\n';
  }
  EXPECT_EQ(rows,
            "4444444444444444444444444444444444444444444444\n"
            "4455555555555555555555555555554455555555555544\n"
            "4555555555555554455855555555555558555555555554\n"
            "4455555555558555555555555555555555555555555544\n"
            "4555555555555755555445555555555558555555555554\n"
            "4455555555554455555559595555445555555555555544\n"
            "4555555555555555555555955555555555555555555554\n"
            "4455555555557555555555555555555555555585555544\n"
            "4555555555555555955555555555555555555445555554\n"
            "4455555555555585555555555544855555555555555944\n"
            "4555555555555555555555555555555558555855555554\n"
            "4455555555555555558555555555555955555555555544\n"
            "4555555555555555555555555554475555555555555554\n"
            "4455555555555555555955445555755544555555558544\n"
            "4555555555555555585555585555555445555555555554\n"
            "4455555555555555555555555555554455555555555544\n"
            "4444444444444444444444444444444444444444444444\n")
      << rows;
}

namespace {

// The column rule of each slot 1..48 as the deployment lists it: I inner-sub,
// B forward-B, A forward-A, N near; '-' a fort, placed apart.
constexpr char kSlotRules[] =
    "IBIBNNNN--"
    "IBIBBAAN--"
    "IBIBBAAB--"
    "IBIBBAAB--"
    "IBIBBAAB";
static_assert(sizeof kSlotRules == 48 + 1);

// The columns a rule draws in game type t, in steps of two: near 34 to 38,
// forward-A 14 to 20 .. 28, forward-B 14 to 22 .. 30, inner-sub 32 to 42.
std::vector<int> ruleColumns(char rule, int t) {
  static const int kForwardALast[6] = {0, 20, 22, 24, 26, 28};
  static const int kForwardBLast[6] = {0, 22, 24, 26, 28, 30};
  int first = 14, last = 0;
  switch (rule) {
    case 'N': first = 34, last = 38; break;
    case 'A': last = kForwardALast[t]; break;
    case 'B': last = kForwardBLast[t]; break;
    case 'I': first = 32, last = 42; break;
  }
  std::vector<int> columns;
  for (int c = first; c <= last; c += 2) columns.push_back(c);
  return columns;
}

bool inColumns(int c, const std::vector<int>& columns) {
  return std::find(columns.begin(), columns.end(), c) != columns.end();
}

}  // namespace

TEST_F(BoardTest, DeploymentRulesForEveryGameType) {
  std::map<char, std::set<int>> seen[6];  // the columns each rule gave, by game type
  std::set<int> rows;
  const int kFleet[6][5] = {
      {}, {1, 2, 1, 4, 0}, {2, 3, 3, 8, 2}, {3, 5, 4, 12, 4}, {4, 6, 6, 16, 6}, {5, 8, 7, 20, 8}};  // cruisers .. forts
  for (int t = 1; t <= 5; ++t) {
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "type " << t << " seed " << seed);
      std::memset(UnitTable, 0, sizeof UnitTable);
      gameType = static_cast<int16_t>(t);
      difficulty = 1;
      generateFrom(seed * 7919u + static_cast<std::uint32_t>(t));
      deployForces();
      ASSERT_EQ(unitCount, t * 10 - 2);
      int count[5] = {};
      for (int s = 1; s <= unitCount; ++s) {
        const UnitSlot& u = UnitTable[s];
        UnitKind kind = unitKindOf(s);
        ++count[kind];
        ASSERT_TRUE(isHex(u.col, u.row)) << s;
        ASSERT_EQ(Board[u.col][u.row], kind == Submarine ? 15 : 25) << s;
        ASSERT_EQ(u.startCol, u.col);
        ASSERT_EQ(u.startRow, u.row);
        ASSERT_EQ(u.damage, 0);
        ASSERT_EQ(u.movesLeft, 0);
        for (int o = 1; o < s; ++o) {
          ASSERT_FALSE(UnitTable[o].col == u.col && UnitTable[o].row == u.row) << s << " on " << o;
        }
        ASSERT_FALSE(u.col == 44 && u.row == 9);
        if (kind == Fort) {
          int k = (s + 1) / 10;
          ASSERT_EQ(u.col, 38 - 2 * k) << s;
          ASSERT_EQ(u.row, s % 10 == 9 ? 7 : 11) << s;
          ASSERT_EQ(u.attack, 6);
          ASSERT_EQ(u.defense, 1);
          ASSERT_EQ(u.move, 0);
          ASSERT_EQ(u.range, 8);
        }
      }
      const int kMoveAttackDefenseRange[5][4] = {{3, 4, 3, 2}, {2, 3, 2, 4}, {4, 2, 2, 2}, {2, 3, 3, 1}, {0, 6, 1, 8}};
      for (int s = 1; s <= unitCount; ++s) {
        const int* e = kMoveAttackDefenseRange[unitKindOf(s)];
        ASSERT_EQ(UnitTable[s].move, e[0]) << s;
        ASSERT_EQ(UnitTable[s].attack, e[1]) << s;
        ASSERT_EQ(UnitTable[s].defense, e[2]) << s;
        ASSERT_EQ(UnitTable[s].range, e[3]) << s;
      }
      // Each ship's column by its slot's rule, its row one of the five.
      for (int i = 1; i <= unitCount; ++i) {
        ASSERT_EQ(kSlotRules[i - 1] == '-', unitKindOf(i) == Fort) << i;
        if (unitKindOf(i) == Fort) continue;
        char rule = kSlotRules[i - 1];
        int col = UnitTable[i].col, row = UnitTable[i].row;
        ASSERT_TRUE(inColumns(col, ruleColumns(rule, t))) << i << " at " << col;
        ASSERT_TRUE(row % 2 == 1 && row >= 5 && row <= 13) << i << " at row " << row;
        seen[t][rule].insert(col);
        rows.insert(row);
      }
      // The slots beyond the ones in use stay empty, and only the units'
      // hexes and the headquarters carry an occupant digit.
      for (int s = unitCount + 1; s < kSlots; ++s) {
        ASSERT_EQ(UnitTable[s].col, 0) << s;
        ASSERT_EQ(UnitTable[s].defense, 0) << s;
      }
      int occupied = 0;
      for (int c = 1; c <= 46; ++c) {
        for (int r = 1; r <= 17; ++r) occupied += Board[c][r] > 10;
      }
      ASSERT_EQ(occupied, unitCount + 1);
      const UnitKind kOrder[5] = {Cruiser, Destroyer, Carrier, Submarine, Fort};
      for (int k = 0; k < 5; ++k) ASSERT_EQ(count[kOrder[k]], kFleet[t][k]) << k;
      ASSERT_EQ(enemyCol, 2);
      ASSERT_TRUE(enemyRow == 5 || enemyRow == 7 || enemyRow == 9 || enemyRow == 11 || enemyRow == 13);
    }
  }
  // Over all these games every column of every rule came up, and every row.
  for (int t = 1; t <= 5; ++t) {
    for (char rule : {'N', 'A', 'B', 'I'}) {
      if (t == 1 && rule == 'A') continue;  // only slots above 10 use it
      std::vector<int> columns = ruleColumns(rule, t);
      EXPECT_EQ(seen[t][rule], std::set<int>(columns.begin(), columns.end())) << "type " << t << " rule " << rule;
    }
  }
  EXPECT_EQ(rows, (std::set<int>{5, 7, 9, 11, 13}));
}

TEST_F(BoardTest, EquipmentByGameTypeAndDifficulty) {
  // Missiles, main guns, secondary guns, depth-charge launchers, propulsion.
  const int kCounts[6][3][5] = {
      {},
      {{0, 0, 2, 4, 30}, {1, 1, 4, 6, 45}, {2, 2, 6, 8, 60}},
      {{2, 1, 4, 8, 45}, {4, 2, 6, 10, 60}, {6, 3, 8, 12, 75}},
      {{6, 2, 6, 12, 60}, {9, 3, 8, 14, 75}, {12, 4, 10, 16, 90}},
      {{12, 3, 8, 16, 75}, {16, 4, 10, 18, 90}, {20, 5, 12, 20, 105}},
      {{20, 4, 10, 20, 90}, {25, 5, 12, 22, 105}, {30, 6, 14, 24, 120}},
  };
  for (int t = 1; t <= 5; ++t) {
    for (int d = 0; d <= 4; ++d) {
      SCOPED_TRACE(testing::Message() << "type " << t << " difficulty " << d);
      std::memset(EnemyEquipment, 0, sizeof EnemyEquipment);
      gameType = static_cast<int16_t>(t);
      difficulty = static_cast<int16_t>(d);
      generateFrom(static_cast<std::uint32_t>(t * 10 + d));
      deployForces();
      int expected[5] = {t * (t + d - 1), t + d - 1, (t + d) * 2, t * 4 + d * 2, (t + d) * 15 + 15};
      if (d <= 2) {
        for (int e = 0; e < 5; ++e) ASSERT_EQ(expected[e], kCounts[t][d][e]);
      }
      for (int e = Missile; e <= Propulsion; ++e) ASSERT_EQ(EnemyEquipment[e].count, expected[e - 1]) << e;
      const int attack[] = {0, 6, 4, 3, 1, 0}, defense[] = {0, 3, 4, 3, 1, 1}, range[] = {0, 5, 3, 2, 1, 0};
      for (int e = Missile; e <= Propulsion; ++e) {
        ASSERT_EQ(EnemyEquipment[e].eqAttack, attack[e]);
        ASSERT_EQ(EnemyEquipment[e].eqDefense, defense[e]);
        ASSERT_EQ(EnemyEquipment[e].eqRange, range[e]);
        ASSERT_EQ(EnemyEquipment[e].concentratedAttack, 0);
        ASSERT_EQ(EnemyEquipment[e].unused, 0);
      }
    }
  }
}

TEST_F(BoardTest, StartingRowByTheFourSums) {
  // A: attack in row 5, B: rows 7 and 9, C: row 11, D: row 13; every
  // comparison at its boundary.
  struct Unit {
    int row, attack;
  };
  struct Case {
    std::vector<Unit> units;
    int expected;
  };
  const Case cases[] = {
      {{{5, 4}, {7, 2}, {11, 1}, {13, 1}}, 13},          // B + C + D = A
      {{{5, 4}, {9, 3}, {11, 1}, {13, 1}}, 9},           // B + C + D > A, B + C < A + D
      {{{5, 1}, {7, 2}, {11, 1}, {13, 4}}, 5},           // A + B + C = D
      {{{5, 2}, {9, 3}, {11, 3}, {13, 4}}, 9},           // B + C = A + D
      {{{5, 1}, {7, 2}, {9, 3}, {11, 3}, {13, 2}}, 11},  // C + D < A + B
      {{{5, 1}, {7, 3}, {11, 5}, {13, 2}}, 7},           // C + D > A + B
      {{{5, 4}, {5, 4}, {5, 4}, {5, 4}}, 13},           {{{13, 4}, {13, 4}, {13, 4}, {13, 4}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.units.size() << " units, row " << c.expected);
    std::memset(UnitTable, 0, sizeof UnitTable);
    unitCount = 8;
    for (std::size_t i = 0; i < c.units.size(); ++i) {
      UnitTable[i + 1].row = static_cast<int16_t>(c.units[i].row);
      UnitTable[i + 1].attack = static_cast<int16_t>(c.units[i].attack);
    }
    run().rndSeed = 77;
    chooseStartingHex();
    EXPECT_EQ(enemyCol, 2);
    EXPECT_EQ(enemyRow, c.expected);
    EXPECT_EQ(run().rndSeed, 77u);  // no draw
  }
  // The last slot in use counts: alone in row 13, it sends the battleship
  // to row 5.
  std::memset(UnitTable, 0, sizeof UnitTable);
  unitCount = 8;
  UnitTable[8].row = 13;
  UnitTable[8].attack = 4;
  chooseStartingHex();
  EXPECT_EQ(enemyRow, 5);
  // Forts do not count: with the fort's 6 in row 13 the battleship would
  // start in row 5.
  std::memset(UnitTable, 0, sizeof UnitTable);
  unitCount = 18;
  UnitTable[1].row = 5;
  UnitTable[1].attack = 4;
  UnitTable[10].row = 13;
  UnitTable[10].attack = 6;
  chooseStartingHex();
  EXPECT_EQ(enemyRow, 13);
}

TEST_F(BoardTest, StartingRowOfATieIsDrawnEachSideOfItsOdds) {
  // A 1, B 4, C 3, D 2: C + D = A + B. Above 0.3 row 9; else a second draw,
  // above 0.5 row 11, else row 7.
  using Draws = std::vector<std::pair<double, double>>;
  struct Case {
    Draws draws;
    int expected;
  };
  const Case cases[] = {
      {{{0.3, 0.31}}, 9},
      {{{0.29, 0.3}, {0.5, 0.51}}, 11},
      {{{0.29, 0.3}, {0.49, 0.5}}, 7},
      {{{0.29, 0.3}, {0.5, 0.5}}, 7},  // exactly one half is not above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::memset(UnitTable, 0, sizeof UnitTable);
    unitCount = 8;
    const int rows[] = {5, 9, 11, 13}, attack[] = {1, 4, 3, 2};
    for (int i = 0; i < 4; ++i) {
      UnitTable[i + 1].row = static_cast<int16_t>(rows[i]);
      UnitTable[i + 1].attack = static_cast<int16_t>(attack[i]);
    }
    std::uint32_t after;
    if (c.draws.back().first == c.draws.back().second) {
      std::uint32_t seed = test::seedForNarrow({c.draws[0], test::exactly(0.5)});
      run().rndSeed = seed;
      after = test::stepSeed(test::stepSeed(seed));
    } else {
      after = test::steerDraws(c.draws);
    }
    chooseStartingHex();
    EXPECT_EQ(enemyRow, c.expected);
    EXPECT_EQ(run().rndSeed, after);
  }
}

TEST_F(BoardTest, ShipsNeverStandOnLandOrForts) {
  // A hand-made map where rows 7 and 11 are land but for the forts: every
  // ship still finds a free hex in rows 5, 9 and 13.
  gameType = 2;
  difficulty = 0;
  generateFrom(99);
  for (int c = 14; c <= 42; ++c) {
    for (int r = 5; r <= 13; ++r) Board[c][r] = (r == 7 || r == 11) ? Land : Sea;
  }
  Board[20][5] = MineLowerLeft;  // a minefield hex may be chosen; it loses its code
  deployForces();
  for (int s = 1; s <= unitCount; ++s) {
    const UnitSlot& u = UnitTable[s];
    if (unitKindOf(s) != Fort) {
      EXPECT_TRUE(u.row == 5 || u.row == 9 || u.row == 13) << s;
    }
    EXPECT_GT(Board[u.col][u.row], 10) << s;
  }
}

TEST_F(BoardTest, AShipWhoseColumnsAreAllTakenIsPlacedByAnotherRule) {
  // Every hex the near rule can draw is land: the near ships (slots 5 to 8
  // and 18) would be redrawn for ever. They take the first rule with a free
  // hex instead, and every other slot keeps its own draws.
  gameType = 2;
  difficulty = 0;
  generateFrom(4242);
  for (int c = 34; c <= 38; c += 2) {
    for (int r = 5; r <= 13; r += 2) Board[c][r] = Land;
  }
  deployForces();
  for (int s : {5, 6, 7, 8, 18}) {
    const UnitSlot& u = UnitTable[s];
    EXPECT_TRUE(u.col >= 14 && u.col <= 2 * gameType + 20) << s << " at column " << u.col;
    EXPECT_GT(Board[u.col][u.row], 20) << s;
  }
  // The squadrons' inner rule (columns 32 to 42) still has free hexes.
  for (int s : {1, 3, 11, 13}) EXPECT_TRUE(UnitTable[s].col >= 32 && UnitTable[s].col <= 42) << s;
}

TEST_F(BoardTest, TerrainRollEachSideOfItsOdds) {
  // The first hex that rolls is (14, 3); its draws are steered, then the
  // next hex, (16, 3), gets a land draw: it is land only when (14, 3) made
  // exactly the draws of its rule.
  using Draws = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    Draws draws;
    int16_t hex, rightHalf;
  };
  const Case cases[] = {
      {"land below 6 %", {{0.0595, 0.06}}, Land, Land},
      {"no land from 6 %", {{0.06, 0.0605}, {0.5, 1}}, Sea, Sea},
      {"a minefield below 16 %", {{0.2, 1}, {0.158, 0.16}, {0, 0.3}}, MineLowerLeft, Sea},
      {"no minefield from 16 %", {{0.2, 1}, {0.16, 0.162}}, Sea, Sea},
      {"lower left below one third", {{0.2, 1}, {0, 0.15}, {0.325, 1.0 / 3}}, MineLowerLeft, Sea},
      {"upper left from one third", {{0.2, 1}, {0, 0.15}, {1.0 / 3, 0.34}, {0, 0.45}}, MineUpperLeft, Sea},
      {"upper left below one half", {{0.2, 1}, {0, 0.15}, {0.4, 1}, {0.48, 0.5}}, MineUpperLeft, Sea},
      {"right edge from one half", {{0.2, 1}, {0, 0.15}, {0.4, 1}, {0.5, 0.52}}, Sea, MineRight},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Draws draws = k.draws;
    draws.push_back({0, 0.05});  // (16, 3): land
    draws.push_back({0.5, 1});
    generateFrom(test::seedFor(draws));
    EXPECT_EQ(Board[14][3], k.hex);
    EXPECT_EQ(Board[15][3], k.rightHalf);
    EXPECT_EQ(Board[16][3], Land);
    // The marks as drawn, with the pixels beside them that no grid line covers.
    auto black = [](int x, int y) { return test::screenPixel(x, y) == 0u; };
    auto colour = [](int x, int y) { return test::screenPixel(x, y); };
    bool lowerLeft = k.hex == MineLowerLeft, upperLeft = k.hex == MineUpperLeft, right = k.rightHalf == MineRight;
    for (auto [x, y] : {std::pair{132, 58}, {139, 58}, {132, 59}, {139, 59}})
      EXPECT_EQ(black(x, y), lowerLeft) << x << "," << y;
    for (auto [x, y] : {std::pair{132, 41}, {139, 41}, {132, 42}, {139, 42}})
      EXPECT_EQ(black(x, y), upperLeft) << x << "," << y;
    for (auto [x, y] : {std::pair{149, 42}, {150, 42}, {149, 57}, {150, 57}})
      EXPECT_EQ(black(x, y), right) << x << "," << y;
    for (auto [x, y] :
         {std::pair{132, 57}, {140, 59}, {140, 41}, {132, 43}, {148, 42}, {149, 41}, {150, 58}, {148, 57}}) {
      EXPECT_FALSE(black(x, y)) << x << "," << y;
    }
    EXPECT_EQ(colour(135, 39), graphicsColor(11));  // the sea above the hex keeps its colour
    std::uint32_t ground = graphicsColor(k.hex == Land ? 9 : 11);
    for (auto [x, y] : {std::pair{133, 45}, {145, 50}, {150, 59}, {132, 41}}) {
      if (!upperLeft || x != 132) {
        EXPECT_EQ(colour(x, y), ground) << x << "," << y;
      }
    }
  }
}

TEST_F(BoardTest, TerrainRollAtExactlyOneHalf) {
  // Below one half is the upper-left edge; one half itself is not below it.
  std::uint32_t seed = test::seedForNarrow({{0.2, 1}, {0, 0.15}, {0.4, 1}, test::exactly(0.5)});
  generateFrom(seed);
  EXPECT_EQ(Board[14][3], Sea);
  EXPECT_EQ(Board[15][3], MineRight);
}

TEST_F(BoardTest, MapDrawingStripsGridAndHeadquarters) {
  buildSprites();
  locate(0, 10, 10);
  printText(0, "text before the map");
  fillBox(0, 500, 300, 600, 350, 15);
  generateFrom(203);
  EXPECT_EQ(textDump(), std::string(24, '\n'));  // the screen was cleared, text and graphics
  EXPECT_EQ(pixel(550, 320), 0u);
  EXPECT_EQ(window().textColorNumber, 4);
  const std::uint32_t black = 0, green = graphicsColor(9), cyan = graphicsColor(11);
  struct Point {
    int x, y;
    std::uint32_t colour;
  };
  const Point points[] = {
      // The land strips of rows 1 and 17, from x 1 to 461; nothing beyond.
      {1, 0, green},
      {461, 0, green},
      {100, 0, green},
      {0, 0, black},
      {462, 0, black},
      {1, 340, green},
      {461, 340, green},
      {100, 340, green},
      {100, 341, black},
      {462, 340, black},
      // Land of rows 2 and 16 at columns 1, 2 and 45, 46, drawn 11 pixels wide per element.
      {1, 30, green},
      {0, 30, black},
      {461, 30, green},
      {462, 30, black},
      {19, 30, green},
      {23, 30, cyan},
      {302, 25, green},
      {320, 35, green},
      {300, 25, cyan},
      {322, 35, cyan},
      {305, 310, green},
      {5, 310, green},
      {455, 310, green},
      {300, 310, cyan},
      {95, 319, cyan},
      {95, 21, cyan},
      // The open sea of the west.
      {95, 90, cyan},
      // The top line from x 21 to 441 at y 20.
      {21, 20, black},
      {441, 20, black},
      {20, 20, green},
      {442, 20, green},
      // The long lines y = 40 .. 300 from x 10 to 451.
      {10, 40, black},
      {451, 40, black},
      {9, 40, green},
      {452, 40, green},
      {10, 300, black},
      {451, 300, black},
      {9, 300, green},
      {452, 300, green},
      {100, 280, black},
      // The bottom line from 21 to 441 at y 320.
      {21, 320, black},
      {441, 320, black},
      {20, 320, green},
      {442, 320, green},
      // Vertical sides of the even rows at x 21 .. 441, of the odd rows at 11 .. 451,
      // each from one long line to the next.
      {21, 30, black},
      {441, 30, black},
      {21, 41, cyan},
      {41, 50, cyan},
      {11, 50, black},
      {451, 50, black},
      {31, 50, black},
      {11, 61, green},
      {31, 61, cyan},
      {21, 0, green},
      {441, 0, green},
      {11, 20, green},
      {451, 20, green},
      {30, 20, black},
      {430, 20, black},
      {30, 320, black},
      {430, 320, black},
      {15, 40, black},
      {446, 300, black},
      {21, 21, black},
      {21, 39, black},
      {21, 19, green},
      {21, 310, black},
      {441, 310, black},
      {21, 340, green},
      {441, 340, green},
      {11, 41, black},
      {11, 59, black},
      {11, 39, green},
      {11, 290, black},
      {451, 290, black},
      {11, 330, green},
      {451, 330, green},
  };
  for (const Point& p : points) {
    EXPECT_EQ(pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
  // The headquarters goes on last, over the grid: its box's top row is the
  // image's background; row 2 of its figure starts at x 1.
  EXPECT_EQ(pixel(440, 160), graphicsColor(1));
  EXPECT_EQ(pixel(432, 162), graphicsColor(13));
  EXPECT_EQ(pixel(431, 162), graphicsColor(1));
  EXPECT_EQ(pixel(440, 180), graphicsColor(1));  // its last row, over the grid line
  EXPECT_NE(pixel(440, 181), graphicsColor(1));
  EXPECT_EQ(pixel(452, 170), green);  // the land east of it
}

TEST_F(BoardTest, DeploymentDrawsEveryUnitReadyOnItsHex) {
  // A figure pixel of each kind, Ready yellow: (8, 8) of a fort, (8, 12) of
  // a ship (the images are put 21 pixels wide). A minefield the hex held
  // is gone from the screen as from the Board.
  buildSprites();
  gameType = 3;
  difficulty = 0;
  generateFrom(4711);
  for (int c = 14; c <= 42; c += 2) {
    for (int r = 5; r <= 13; r += 2) {
      if (Board[c][r] < 10) Board[c][r] = MineLowerLeft;
    }
  }
  deployForces();
  for (int s = 1; s <= unitCount; ++s) {
    const UnitSlot& u = UnitTable[s];
    bool fort = unitKindOf(s) == Fort;
    int x = cellX(u.col), y = cellY(u.row);
    EXPECT_EQ(pixel(x + 8, y + (fort ? 8 : 12)), graphicsColor(13)) << s;
    EXPECT_EQ(pixel(x + 1, y + 1), graphicsColor(fort ? 9 : 11)) << s;
    for (auto [dx, dy] : {std::pair{10, 0}, {0, 10}, {20, 10}, {10, 20}}) {
      EXPECT_EQ(pixel(x + dx, y + dy), 0u) << s << ": the outline redrawn over the image";
    }
    if (!fort) {
      EXPECT_EQ(pixel(x + 5, y + 19), graphicsColor(11)) << s;  // no lower-left mark
    }
  }
}

TEST_F(BoardTest, ShipsWhoseForwardColumnsAreAllLandArePlacedInTheInnerColumns) {
  // Forward rules A and B can only draw land: the squadrons, destroyer,
  // carrier and cruiser that use them take the inner rule instead.
  gameType = 2;
  difficulty = 0;
  generateFrom(4243);
  for (int c = 14; c <= 24; c += 2) {
    for (int r = 5; r <= 13; r += 2) Board[c][r] = Land;
  }
  deployForces();
  for (int s : {2, 4, 12, 14, 15, 16, 17}) {
    EXPECT_TRUE(UnitTable[s].col >= 32 && UnitTable[s].col <= 42) << s << " at column " << UnitTable[s].col;
  }
}

TEST_F(BoardTest, ARuleWhoseOnlyFreeHexesAreInRow13KeepsItsShips) {
  // Rows 5 to 11 of the near columns are land: near ships still stand in
  // those columns while row 13 has room.
  gameType = 1;
  difficulty = 0;
  generateFrom(777);
  for (int c = 34; c <= 38; c += 2) {
    for (int r = 5; r <= 13; r += 2) Board[c][r] = r == 13 ? Sea : Land;
  }
  deployForces();
  // With this map the squadron of slot 3 takes one of the three hexes; the
  // near ships of slots 5 and 6 take the other two.
  ASSERT_EQ(UnitTable[3].row, 13);
  for (int s : {5, 6}) {
    EXPECT_TRUE(UnitTable[s].col >= 34 && UnitTable[s].col <= 38 && UnitTable[s].row == 13)
        << s << " at " << UnitTable[s].col << "," << UnitTable[s].row;
  }
}

TEST_F(BoardTest, AShipKeepsItsRuleWhileOneHexOfItsColumnsIsFree) {
  // On an open sea, the hexes of rows 5 to 13 in some columns are taken
  // before the deployment: land, or held as a unit holds its hex (the right
  // halves beside them stay sea). A slot keeps its own rule while one hex
  // that rule can draw is free; only when none is does the first of
  // forward-B, inner-sub, forward-A and near with a free hex serve instead.
  struct Case {
    const char* what;
    std::vector<int> land, held;  // columns taken in rows 5 to 13
    std::pair<int, int> spared;   // a hex of those left free
  };
  const std::vector<int> forward = {14, 16, 18, 20, 22}, inner = {32, 34, 36, 38, 40, 42};
  const Case cases[] = {
      {"forward-A has its last column, 22", {14, 16, 18, 20}, {}, {}},
      {"forward-A has one hex, forward-B column 24 too", forward, {}, {22, 9}},
      {"forward-B has its last column, 24", forward, {}, {}},
      {"inner-sub has its last column, 42", {32, 34, 36, 38, 40}, {}, {}},
      {"inner-sub and near are full", {}, inner, {}},
  };
  for (const Case& k : cases) {
    for (std::uint32_t seed : {5u, 6u, 7u, 8u}) {
      SCOPED_TRACE(testing::Message() << k.what << ", seed " << seed);
      std::memset(UnitTable, 0, sizeof UnitTable);
      test::openSeaBoard();
      for (int r = 5; r <= 13; r += 2) {
        for (int c : k.land) Board[c][r] = Land;
        for (int c : k.held) Board[c][r] = Sea + 10 * OccupantShip;
      }
      if (k.spared.first) Board[k.spared.first][k.spared.second] = Sea;
      std::set<std::pair<int, int>> taken;
      for (int c = 14; c <= 42; c += 2) {
        for (int r = 5; r <= 13; r += 2) {
          if (Board[c][r] == Land || Board[c][r] > 10) taken.insert({c, r});
        }
      }
      gameType = 2;
      difficulty = 0;
      run().rndSeed = seed;
      deployForces();
      for (int s = 9; s <= unitCount; ++s) {  // the forts stand before any ship
        if (kSlotRules[s - 1] == '-') taken.insert({UnitTable[s].col, UnitTable[s].row});
      }
      for (int s = 1; s <= unitCount; ++s) {
        char own = kSlotRules[s - 1];
        if (own == '-') continue;
        auto hasFree = [&](char rule) {
          for (int c : ruleColumns(rule, gameType)) {
            for (int r = 5; r <= 13; r += 2) {
              if (!taken.count({c, r})) return true;
            }
          }
          return false;
        };
        char rule = own;
        if (!hasFree(own)) {
          for (char other : {'B', 'I', 'A', 'N'}) {
            if (hasFree(other)) {
              rule = other;
              break;
            }
          }
        }
        const UnitSlot& u = UnitTable[s];
        EXPECT_TRUE(inColumns(u.col, ruleColumns(rule, gameType)))
            << s << " (" << own << ") by rule " << rule << " at column " << u.col;
        EXPECT_FALSE(taken.count({u.col, u.row})) << s << " at " << u.col << "," << u.row;
        taken.insert({u.col, u.row});
      }
    }
  }
}
