// The instruction pages, turned through key scripts on the headless runtime:
// their texts and colours, the pictures of pages 8 and 9, and the way back to
// the title and menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"
#include "game_fixture.h"

using namespace console;

namespace {

// One screen row of one page: the whole row as the text dump gives it (the
// first text starts at column), and the colour of the cell at column (-1 for
// a row the page leaves empty).
struct RowCase {
  int page, row, column, color;
  const char* text;
};

constexpr RowCase kPageRows[] = {
    {1, 3, 21, 6, "あなたの役割はある国の艦隊司令官です"},
    {2, 3, 0, -1, ""},
    {2, 9, 15, 7, "勝利条件"},
    {2, 21, 15, 6, "いれば、敵戦艦は体当たりで指令部を破壊することができます"},
    {3, 10, 19, 6, "５　駆逐艦移動フェイズ       勝負がつかなければまた１に戻る"},
    {3, 14, 17, 6, "敵戦艦の移動力初期値は３ですが、攻撃で推進機を失うと減少します"},
    {4, 11, 17, 6, "敵戦艦の攻撃が成功すると、攻撃対象の艦船は沈没するか損傷状態に"},
    {5, 21, 15, 6, "（その時間はゲーム開始時に決めたメッセージ表示時間に比例します）"},
    {6, 2, 17, 6, "攻撃は敵戦艦の持つ装備（武器および推進機）を対象におこないます"},
    {7, 3, 19, 4, "攻撃成功率"},
    {7, 16, 19, 5, "参考　　　敵戦艦の攻撃成功率"},
    {7, 18, 21, 6, "２未満　　沈没　３３％    損傷　３３％"},
    {8, 1, 22, 6, "移動力 攻撃力 防御力 射程距離"},
    {8, 12, 13, 6, "駆逐艦   ４＋３　 ２ 　　２　　 ２              海"},
    {8, 16, 13, 6, "潜水艦     ２　 １～３ １～３　 １              陸   （通過は不可）"},  // ends at column 79
    {8, 22, 68, 6, "通過可能）"},
    {9, 1, 29, 6, "行動の指示対象となっている艦船"},
    {9, 21, 29, 6, "破壊された指令部   （指令部を破壊されると負けです）"},  // ends at column 79
    {10, 10, 9, 6, "爆雷発射機　　　　１　　   １　　　 １　　（潜水艦と指令部のみに有効）"},
    {10, 18, 19, 6, "最初の ＧＡＭＥ ＴＹＰＥ 選択のところで６から９のキーを押すと"},  // ends at column 79
    {11, 0, 27, 6, "味方艦隻数　    　　　　　　　　　敵戦艦装備"},
    {11, 3, 0, 6, "TYPE１ 難易度１ 　１　　 ２　　１　　 ４　　０　　　  ０ 　 ０ 　 ２　 ４　 ３０"},  // ends at column 79
    {11, 4, 13, 6, "２                                       １    １ 　 ４   ６　 ４５"},  // ends at column 79
    {11, 21, 13, 6, "３                                     ３０    ６  １４ ２４ １２０"},  // ends at column 79
};

// The battleship image as the first title screen of a run built it.
ImageArray builtBattleship;

class InstructionsTest : public test::ConsoleTest {
 protected:
  void SetUp() override { test::resetGame(); }

  // Key 2 at the menu, then this many presses of key: the run stops, its
  // script used up, waiting on page keys + 1.
  EndReason turnPages(int keys, const std::string& key = "x") {
    std::string script = "2";
    for (int i = 0; i < keys; ++i) script += key;
    start(script);
    runProgram(game::programStart);
    return run().endReason;
  }

  static std::string line(int row) {
    std::vector<std::string> lines(1);
    for (char c : textDump()) {
      if (c == '\n') {
        lines.emplace_back();
      } else {
        lines.back() += c;
      }
    }
    return row < static_cast<int>(lines.size()) ? lines[row] : "";
  }

  // The window's pixels of the 21 x 21 box putImage fills from (x, y), cut at
  // the bottom of the window.
  static std::vector<std::uint32_t> box(int x, int y) {
    std::vector<std::uint32_t> pixels;
    for (int py = y; py <= std::min(y + 20, 383); ++py)
      for (int px = x; px <= x + 20; ++px) pixels.push_back(pixel(px, py));
    return pixels;
  }

  // Whether the box at (x, y) shows this image: putting it there once more
  // changes none of its pixels.
  static bool shows(int x, int y, const ImageArray& image) {
    std::vector<std::uint32_t> before = box(x, y);
    putImage(0, x, y, true, 20, 20, image);
    return box(x, y) == before;
  }
};

}  // namespace

TEST_F(InstructionsTest, PagesShowTheirTextsAtTheirPositions) {
  for (const RowCase& c : kPageRows) {
    test::resetGame();
    ASSERT_EQ(turnPages(c.page - 1), EndReason::ScriptEnded) << "page " << c.page;
    EXPECT_EQ(line(c.row), std::string(c.column, ' ') + c.text)
        << "page " << c.page << " row " << c.row;
    if (c.color >= 0) {
      EXPECT_EQ(cell(c.column, c.row).color, c.color) << "page " << c.page << " row " << c.row;
    }
    EXPECT_EQ(line(23), std::string(32, ' ') + "Hit Any Key") << "page " << c.page;
    EXPECT_EQ(cell(32, 23).color, 4) << "page " << c.page;
  }
}

TEST_F(InstructionsTest, Page8ShowsTheUnitsAndTheMapSymbols) {
  using namespace game;
  ASSERT_EQ(turnPages(7), EndReason::ScriptEnded);
  EXPECT_EQ(pixel(450 + 10, 214 + 10), 0x00FFFFu);  // sea
  EXPECT_EQ(pixel(450 + 10, 286 + 10), 0x00FF00u);  // land
  EXPECT_EQ(pixel(455, 365), 0x00FFFFu);            // the minefield's sea ...
  EXPECT_EQ(pixel(459, 360), 0x000000u);            // ... and its edge, two pixels wide
  EXPECT_EQ(pixel(460, 375), 0x000000u);
  EXPECT_EQ(pixel(461, 360), 0x00FFFFu);
  EXPECT_EQ(scratchImage, battleshipImage);  // the last picture went through it
  for (int kind = Cruiser; kind <= Fort; ++kind) {
    EXPECT_TRUE(shows(50, 72 * kind + 70, shipImages[kind][Commanded])) << kind;
  }
  EXPECT_TRUE(shows(450, 70, hqImages[0]));
  EXPECT_TRUE(shows(450, 142, battleshipImage));
}

TEST_F(InstructionsTest, Page9ShowsTheCruiserVariantsAndTheDestroyedHeadquarters) {
  using namespace game;
  ASSERT_EQ(turnPages(8), EndReason::ScriptEnded);
  EXPECT_EQ(scratchImage, hqImages[1]);
  for (int variant = Commanded; variant <= Damaged; ++variant) {
    EXPECT_TRUE(shows(140, 72 * variant + 16, shipImages[Cruiser][variant])) << variant;
  }
  EXPECT_TRUE(shows(140, 376, hqImages[1]));  // its lower rows lie below the window
}

TEST_F(InstructionsTest, AfterTheLastPageTheTitleAndMenuReturnWithoutRebuildingSprites) {
  start("2" + std::string(11, 'x'));
  runProgram([] {
    registerModule(Module{"NORZA95", game::pixelData()});
    game::titleScreen();
    builtBattleship = game::battleshipImage;
    game::battleshipImage[400] ^= 0x0101;  // a mark that building the sprites again would undo
    game::programStart();
  });
  EXPECT_EQ(run().endReason, EndReason::ScriptEnded);
  EXPECT_EQ(line(1), std::string(26, ' ') + "ミニシミュレーションゲーム");
  EXPECT_EQ(line(9), std::string(30, ' ') + "どちらにしますか ？");
  EXPECT_EQ(line(16), std::string(29, ' ') + "２　説明を見る");
  EXPECT_EQ(line(23), "");  // the last page's prompt went with the rest of it
  ImageArray marked = builtBattleship;
  marked[400] ^= 0x0101;
  EXPECT_EQ(game::battleshipImage, marked);
}

TEST_F(InstructionsTest, AnyKeyTurnsAPage) {
  const RowCase* page3 = std::find_if(std::begin(kPageRows), std::end(kPageRows),
                                      [](const RowCase& c) { return c.page == 3; });
  ASSERT_NE(page3, std::end(kPageRows));
  // The last one comes only after the page has polled for a while.
  for (const char* key :
       {"{esc}", "x", "{key 30}", "{space}", "{enter}", "0", "{key 255}", "{wait 20}x"}) {
    test::resetGame();
    EXPECT_EQ(turnPages(2, key), EndReason::ScriptEnded) << key;
    EXPECT_EQ(line(page3->row), std::string(page3->column, ' ') + page3->text) << key;
  }
}
