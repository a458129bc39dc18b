// The random map and the deployment: their invariants over many seeds, the
// exact rules of placement, and the battleship's equipment and start.
#include <gtest/gtest.h>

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
      if (hex == Land) expected += 1;
      else if (hex == MineLowerLeft) expected += 3;
      else if (hex == MineUpperLeft || right == MineRight) expected += 4;
      else expected += 2;
    }
  }
  // The headquarters hides its own roll: its right half tells land (1 draw)
  // or a MineRight (4); plain sea there was sea or a left-edge minefield.
  int hq = draws - expected;
  if (Board[45][9] == Land) EXPECT_EQ(hq, 1);
  else if (Board[45][9] == MineRight) EXPECT_EQ(hq, 4);
  else EXPECT_TRUE(hq >= 2 && hq <= 4) << hq;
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

TEST_F(BoardTest, DeploymentRulesForEveryGameType) {
  const int kFleet[6][5] = {{}, {1, 2, 1, 4, 0}, {2, 3, 3, 8, 2}, {3, 5, 4, 12, 4},
                            {4, 6, 6, 16, 6}, {5, 8, 7, 20, 8}};  // cruisers .. forts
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
      const UnitKind kOrder[5] = {Cruiser, Destroyer, Carrier, Submarine, Fort};
      for (int k = 0; k < 5; ++k) ASSERT_EQ(count[kOrder[k]], kFleet[t][k]) << k;
      ASSERT_EQ(enemyCol, 2);
      ASSERT_TRUE(enemyRow == 5 || enemyRow == 7 || enemyRow == 9 || enemyRow == 11 || enemyRow == 13);
    }
  }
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
  struct Case {
    int rows[4];  // the rows of four cruisers (attack 4 each)
    int expected;
  } cases[] = {
      {{5, 5, 5, 5}, 13},    // everything in row 5
      {{13, 13, 13, 13}, 5}, // everything in row 13
      {{5, 13, 7, 11}, 9},   // A 4, B 4, C 4, D 4: B + C <= A + D
      {{7, 9, 5, 11}, 11},   // A 4, B 8, C 4: C + D < A + B
      {{11, 11, 7, 13}, 7},  // B 4, C 8, D 4: C + D > A + B
  };
  for (const Case& c : cases) {
    std::memset(UnitTable, 0, sizeof UnitTable);
    unitCount = 8;
    for (int i = 0; i < 4; ++i) {
      UnitTable[i + 1].row = static_cast<int16_t>(c.rows[i]);
      UnitTable[i + 1].attack = 4;
    }
    chooseStartingHex();
    EXPECT_EQ(enemyCol, 2);
    EXPECT_EQ(enemyRow, c.expected) << c.rows[0] << c.rows[1] << c.rows[2] << c.rows[3];
  }
  // C + D = A + B with B + C > A + D: a draw decides, 9 above 0.3.
  std::memset(UnitTable, 0, sizeof UnitTable);
  const int rows[] = {7, 9, 11, 13};
  const int attack[] = {4, 4, 4, 4};
  for (int i = 0; i < 4; ++i) {
    UnitTable[i + 1].row = static_cast<int16_t>(rows[i]);
    UnitTable[i + 1].attack = static_cast<int16_t>(attack[i]);
  }
  // A 0, B 8, C 4, D 4: B + C = 12 > A + D = 4; C + D = 8 = A + B.
  run().rndSeed = 204;  // first draw 0.074: not above 0.3, the second 0.926 > 0.5: row 11
  chooseStartingHex();
  EXPECT_EQ(enemyRow, 11);
  EXPECT_EQ(run().rndSeed, 3979171502u);  // two draws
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
