// The hex frames on a white screen: the outline of a hex and the marks of
// the minefields on its edges, each box to its last pixel.
#include <gtest/gtest.h>

#include <vector>

#include "game/frames.h"
#include "game_fixture.h"

using namespace console;
using namespace game;

namespace {

// Puts minefield codes on the board around hex (20, 9), draws a frame there and samples single
// pixels of the result. Each helper list pairs points that must be black with points just beyond
// them, so a box that is shifted, too large or filled fails. The last test draws the equipment
// panel over a screen full of '#', so that every cell the panel leaves alone stays recognisable.
class FramesTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    test::openSeaBoard();
    test::fillScreen();
  }

  struct Point {
    int x, y;
    bool black;
  };
  // Compares two booleans: a point marked false passes with any colour except 0, not just with
  // white.
  static void expectPoints(const std::vector<Point>& points) {
    for (const Point& p : points) {
      EXPECT_EQ(test::screenPixel(p.x, p.y) == 0u, p.black) << p.x << "," << p.y;
    }
  }

  // Hex (20, 9): x 191 .. 211, y 160 .. 180.
  static std::vector<Point> outline() {
    // The four corners and the middle of the top edge, then one pixel beyond each side and the
    // centre, which must stay unfilled. (190, 161) lies one pixel above the left edge mark, so
    // this list holds with or without the marks.
    return {{191, 160, true},  {211, 160, true},  {191, 180, true},  {211, 180, true},  {201, 160, true},
            {190, 161, false}, {212, 161, false}, {201, 159, false}, {201, 181, false}, {201, 170, false}};
  }
  // The flag covers the four corners of the mark only; the last three points lie just outside it
  // and must stay clear in either case.
  static std::vector<Point> lowerLeftMark(bool shown) {  // (192, 178) - (199, 179)
    return {{192, 178, shown}, {199, 178, shown}, {192, 179, shown}, {199, 179, shown},
            {192, 177, false}, {200, 179, false}, {199, 177, false}};
  }
  static std::vector<Point> upperLeftMark(bool shown) {  // (192, 161) - (199, 162)
    return {{192, 161, shown}, {199, 161, shown}, {192, 162, shown}, {199, 162, shown},
            {192, 163, false}, {200, 161, false}, {199, 163, false}};
  }
  static std::vector<Point> leftEdgeMark(bool shown) {  // (189, 162) - (190, 177)
    return {{189, 162, shown}, {190, 162, shown}, {189, 177, shown}, {190, 177, shown},
            {188, 170, false}, {189, 161, false}, {190, 178, false}};
  }
  // Lies 20 pixels right of the left edge mark (189 + 20 = 209), so this one falls inside the
  // outline, whereas the left one falls outside it.
  static std::vector<Point> rightEdgeMark(bool shown) {  // (209, 162) - (210, 177)
    return {{209, 162, shown}, {210, 162, shown}, {209, 177, shown}, {210, 177, shown},
            {208, 170, false}, {209, 161, false}, {210, 178, false}};
  }
};

}  // namespace

TEST_F(FramesTest, AnOutlineAndTheMarksOfTheEdgesItCovers) {
  struct Case {
    const char* what;
    int16_t hex, left, right;  // Board (20, 9), (19, 9), (21, 9)
    bool lowerLeft, upperLeft, leftEdge, rightEdge;
  };
  const Case cases[] = {
      {"no minefield", Sea, Sea, Sea, false, false, false, false},
      {"lower left, with a ship on it", 20 + MineLowerLeft, Sea, Sea, true, false, false, false},
      {"upper left", MineUpperLeft, Sea, Sea, false, true, false, false},
      {"upper left, with a squadron on it", 10 + MineUpperLeft, Sea, Sea, false, true, false, false},
      {"both vertical edges", Sea, MineRight, MineRight, false, false, true, true},
      {"left edge only", Sea, MineRight, Sea, false, false, true, false},
      {"right edge only", Sea, Sea, MineRight, false, false, false, true},
  };
  for (const Case& k : cases) {
    // 0 doubles as the flag for the battleship, which is placed through enemyCol and enemyRow
    // instead of a UnitTable entry.
    for (int who : {7, 0}) {  // a cruiser's frame, the battleship's
      SCOPED_TRACE(testing::Message() << k.what << (who ? " (unit)" : " (battleship)"));
      // Runs again for each pass, since black pixels from the previous frame would otherwise
      // satisfy or break the next checks.
      SetUp();
      Board[20][9] = k.hex;
      Board[19][9] = k.left;
      Board[21][9] = k.right;
      if (who) {
        UnitTable[who].col = 20;
        UnitTable[who].row = 9;
        frameUnitCell(who);
      } else {
        enemyCol = 20;
        enemyRow = 9;
        frameEnemyCell();
      }
      // All five lists are checked in every case, so a mark on the wrong edge fails as well as a
      // missing one.
      expectPoints(outline());
      expectPoints(lowerLeftMark(k.lowerLeft));
      expectPoints(upperLeftMark(k.upperLeft));
      expectPoints(leftEdgeMark(k.leftEdge));
      expectPoints(rightEdgeMark(k.rightEdge));
    }
  }
}

TEST_F(FramesTest, FortsGetTheOutlineOnly) {
  for (int slot : {9, 10, 19, 20, 39, 40}) {
    SCOPED_TRACE(slot);
    SetUp();
    // The same three codes give a cruiser's frame its lower left, left and right marks in the test
    // above.
    Board[20][9] = 20 + MineLowerLeft;
    Board[19][9] = MineRight;
    Board[21][9] = MineRight;
    UnitTable[slot].col = 20;
    UnitTable[slot].row = 9;
    frameUnitCell(slot);
    expectPoints(outline());
    expectPoints(lowerLeftMark(false));
    expectPoints(leftEdgeMark(false));
    expectPoints(rightEdgeMark(false));
  }
}

TEST_F(FramesTest, TheEquipmentPanelOverwritesWhatItsRowsHeld) {
  buildSprites();
  test::fillScreen();
  // Indexed by equipment kind; the loop skips entry 0. One, two and three digits show the counts
  // right-aligned in three columns.
  const int counts[] = {0, 6, 12, 0, 8, 105};
  for (int k = Missile; k <= Propulsion; ++k) EnemyEquipment[k].count = static_cast<int16_t>(counts[k]);
  showEnemyEquipment();
  std::vector<std::string> lines = test::dumpLines();
  EXPECT_EQ(lines[17], std::string(80, '#'));
  EXPECT_EQ(lines[18], std::string(64, '#') + std::string(12, ' ') + "射程");
  // Columns 61 to 63 keep their '#': the panel leaves the gap between count and name unwritten.
  EXPECT_EQ(lines[19], std::string(58, '#') + "  6###対艦ミサイル  5");
  EXPECT_EQ(lines[20], std::string(58, '#') + " 12###主砲\u3000\u3000\u3000\u3000  3");
  EXPECT_EQ(lines[21], std::string(58, '#') + "  0###副砲\u3000\u3000\u3000    2");
  EXPECT_EQ(lines[22], std::string(48, '#') + "敵艦 装備#  8###爆雷発射機    1");
  // Propulsion has no range: columns 70 to 78 are blanked and column 79 keeps its '#'.
  EXPECT_EQ(lines[23], std::string(58, '#') + "105###推進機" + std::string(9, ' ') + "#");
  for (auto [c, r] : {std::pair{48, 22}, {76, 18}, {59, 19}, {64, 19}, {78, 19}, {58, 23}, {64, 23}}) {
    EXPECT_EQ(cell(c, r).color, 6) << c << "," << r;
  }
  EXPECT_EQ(pixel(390, 383), graphicsColor(5));  // the battleship's row 8 at the window's foot
  EXPECT_EQ(pixel(391, 383), graphicsColor(11));
  EXPECT_EQ(pixel(389, 383), graphicsColor(15));
  // Row 0 of the sprite is at 383 - 8 = 375, so 374 is the first line above it.
  EXPECT_EQ(pixel(390, 374), graphicsColor(15));
  EXPECT_EQ(pixel(411, 380), graphicsColor(15));  // 21 pixels wide
  EXPECT_NE(pixel(410, 380), graphicsColor(15));
}
