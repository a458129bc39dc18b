// A unit's step off one hex and onto the next, the ramming of the battleship,
// and the three attack messages, on small prepared boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemy/steps.h"
#include "game/frames.h"
#include "game/sprites.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

class UnitStepTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    gameType = 1;
    unitCount = 8;
    for (int c = 1; c <= 46; ++c) {
      for (int r = 1; r <= 17; ++r) Board[c][r] = Sea;
    }
    enemyCol = 20;
    enemyRow = 9;
    EnemyEquipment[Propulsion].count = 30;
  }

  // One step of the slot from where it stands to (c, r), as a movement
  // phase makes it.
  static void step(int slot, int c, int r) {
    clearUnitCell(slot);
    UnitTable[slot].col = static_cast<int16_t>(c);
    UnitTable[slot].row = static_cast<int16_t>(r);
    enterUnitCell(slot);
  }

  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string current;
    for (char ch : textDump()) {
      if (ch == '\n') {
        out.push_back(current);
        current.clear();
      } else {
        current += ch;
      }
    }
    return out;
  }
};

}  // namespace

TEST_F(UnitStepTest, RammingCostsTheUnitAndOnePropulsionUnitPerBoat) {
  buildSprites();
  struct Case {
    int slot;
    int defense;
    int propulsionLost;
  };
  const Case cases[] = {
      {7, 3, 1},  // cruiser
      {5, 2, 1},  // destroyer
      {6, 2, 1},  // carrier
      {1, 3, 3},  // a squadron of three boats
      {2, 1, 1},  // a squadron of one boat
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot);
    EnemyEquipment[Propulsion].count = 30;
    test::place(k.slot, 18, 9, {.defense = k.defense, .movesLeft = 3});
    step(k.slot, 20, 9);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, 30 - k.propulsionLost);
    EXPECT_EQ(UnitTable[k.slot].defense, 0);
    EXPECT_EQ(UnitTable[k.slot].movesLeft, 0);
    EXPECT_EQ(Board[20][9], Sea);  // no occupant digit on the battleship's hex
    EXPECT_EQ(Board[18][9], Sea);
    // The move count shown is the one after the step, before the loss.
    EXPECT_EQ(rowText(12).substr(53, 3), " 2 ");
    // The battleship's image covers the unit's: its pattern row 11 (pixel row
    // 12 of the 21 the image is stretched over) is solid from x 1, where
    // every unit's figure leaves the sea showing.
    EXPECT_EQ(layerPixel(cellX(20) + 1, cellY(9) + 12), graphicsColor(5));
  }
}

TEST_F(UnitStepTest, PropulsionMayFallBelowZeroByRamming) {
  EnemyEquipment[Propulsion].count = 2;
  test::place(1, 18, 9, {.movesLeft = 2});
  step(1, 20, 9);
  EXPECT_EQ(EnemyEquipment[Propulsion].count, -1);
}

TEST_F(UnitStepTest, StepsMarkAndDropTheOccupantDigitAndKeepMinefields) {
  struct Case {
    int slot;
    int occupant;
  };
  for (Case k : {Case{3, 10}, Case{7, 20}}) {
    SCOPED_TRACE(k.slot);
    Board[12][5] = Sea;
    Board[10][5] = Sea;
    Board[11][6] = MineLowerLeft;
    test::place(k.slot, 10, 5, {.defense = 2, .movesLeft = 4});
    step(k.slot, 11, 6);
    EXPECT_EQ(Board[10][5], Sea);
    EXPECT_EQ(Board[11][6], MineLowerLeft + k.occupant);
    EXPECT_EQ(UnitTable[k.slot].movesLeft, 3);
    EXPECT_EQ(rowText(12).substr(53, 3), " 3 ");
    step(k.slot, 12, 5);
    EXPECT_EQ(Board[11][6], MineLowerLeft);
    EXPECT_EQ(Board[12][5], Sea + k.occupant);
    EXPECT_EQ(UnitTable[k.slot].movesLeft, 2);
    EXPECT_EQ(UnitTable[k.slot].defense, 2);
  }
  // The hex left is sea again, with its outline and its minefield mark.
  EXPECT_EQ(layerPixel(cellX(11) + 5, cellY(6) + 10), graphicsColor(11));
  EXPECT_EQ(layerPixel(cellX(11) + 1, 20 * 6 - 2), graphicsColor(0));
  EXPECT_EQ(layerPixel(cellX(11), cellY(6) + 10), graphicsColor(0));
}

TEST_F(UnitStepTest, AttackMessagesOverwriteEachOtherAndHoldTheirPause) {
  messageTime = 2;
  pauseLength = 100;
  struct Case {
    void (*show)();
    const char* text;
    int color;
    std::int64_t pauseMicros;
  };
  const Case cases[] = {
      {showAttackStart, "攻撃開始 ！", 2, 500'000},
      {showAttackHit, "命中\u3000！！", 4, 1'000'000},
      {showAttackFailed, "失敗\u3000\u3000", 3, 1'000'000},
      {showAttackStart, "攻撃開始 ！", 2, 500'000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    std::int64_t before = run().virtualMicros;
    k.show();
    EXPECT_EQ(run().virtualMicros - before, k.pauseMicros);
    EXPECT_EQ(lines()[7], std::string(63, ' ') + k.text);
    EXPECT_EQ(cell(63, 7).color, k.color);
    EXPECT_EQ(cell(76, 7).character, ' ');
  }
}

// The hex left is painted sea over (10c - 9, 20r - 20)-(10c + 10, 20r - 1)
// and framed again; the unit's Commanded image goes on the hex entered, with
// its frame. The map is grey here, so that sea and frame show.
TEST_F(UnitStepTest, PaintsTheHexLeftAndDrawsTheUnitOnTheNext) {
  buildSprites();
  fillBox(0, 0, 0, 470, 345, 14);
  test::place(7, 10, 5, {.movesLeft = 2});
  step(7, 11, 6);  // south-east: the new hex's box only touches the old one's corner
  test::expectHexPaintedOver(10, 5, 11, 14, {11, 6});
  auto box = [](int col, int row) {
    std::vector<std::uint32_t> pixels;
    for (int y = cellY(row) - 1; y <= cellY(row) + 21; ++y) {
      for (int x = cellX(col) - 1; x <= cellX(col) + 21; ++x) pixels.push_back(layerPixel(x, y));
    }
    return pixels;
  };
  std::vector<std::uint32_t> drawn = box(11, 6);
  putImage(0, cellX(11), cellY(6), true, 20, 20, shipImages[Cruiser][Commanded]);
  frameUnitCell(7);
  EXPECT_EQ(box(11, 6), drawn);
}

// Only the battleship's own hex rams it: not another hex of its row or column.
TEST_F(UnitStepTest, NoRamOnTheBattleshipsRowOrColumn) {
  for (auto [c, r] : {std::pair{16, 9}, std::pair{20, 7}}) {
    SCOPED_TRACE(c * 100 + r);
    EnemyEquipment[Propulsion].count = 30;
    test::place(7, c - 1, r + 1, {.movesLeft = 2});
    step(7, c, r);
    EXPECT_EQ(UnitTable[7].defense, 3);
    EXPECT_EQ(UnitTable[7].movesLeft, 1);
    EXPECT_EQ(EnemyEquipment[Propulsion].count, 30);
    EXPECT_EQ(Board[c][r], Sea + 20);
  }
}

// After a ram the battleship's image and frame are on its hex: drawing them
// once more changes nothing.
TEST_F(UnitStepTest, RamLeavesTheBattleshipDrawn) {
  buildSprites();
  fillBox(0, 0, 0, 470, 345, 14);
  test::place(5, 19, 8, {.defense = 2, .movesLeft = 2});
  step(5, 20, 9);
  ASSERT_EQ(UnitTable[5].defense, 0);
  auto box = [] {
    std::vector<std::uint32_t> pixels;
    for (int y = cellY(9) - 2; y <= cellY(9) + 22; ++y) {
      for (int x = cellX(20) - 2; x <= cellX(20) + 22; ++x) pixels.push_back(layerPixel(x, y));
    }
    return pixels;
  };
  std::vector<std::uint32_t> drawn = box();
  putImage(0, cellX(20), cellY(9), true, 20, 20, battleshipImage);
  frameEnemyCell();
  EXPECT_EQ(box(), drawn);
}

// Each attack message is on screen, in its colour, while its pause holds.
TEST_F(UnitStepTest, AttackMessagesShowDuringTheirPause) {
  begin(std::string(10, ' '));
  messageTime = 9;
  std::vector<std::string> held;
  std::vector<int> colors;
  run().onKeyPoll = [&](bool) {
    held.push_back(lines()[7]);
    colors.push_back(cell(63, 7).color);
  };
  showAttackStart();
  showAttackHit();
  showAttackFailed();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0], std::string(63, ' ') + "攻撃開始 ！");
  EXPECT_EQ(held[1], std::string(63, ' ') + "命中\u3000！！");
  EXPECT_EQ(held[2], std::string(63, ' ') + "失敗\u3000\u3000");
  EXPECT_EQ(colors, (std::vector<int>{2, 4, 3}));
}
