// The title, the menu and the options, played through key scripts on the
// headless runtime; the sprites built under the title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"
#include "game_fixture.h"

using namespace console;

namespace {

using game::resetTables;

// The eight pixel patterns, # for a pixel of the figure.
// clang-format off
const char* const kPatterns[8][20] = {
    // battleship
    {
        "....................",
        "....................",
        "....................",
        ".........#..........",
        "........###.........",
        "........##.#........",
        "........####........",
        "...#....##.#....#...",
        "#...###.####.###...#",
        ".###.##.####.##.###.",
        "..################..",
        "####################",
        "##################..",
        ".################...",
        "..##############....",
        "...############.....",
        "....................",
        "....................",
        "....................",
        "....................",
    },
    // headquarters
    {
        "....................",
        "....................",
        ".##....##...#####...",
        ".##....##..#######..",
        ".##....##.##.....##.",
        ".##....##.##.....##.",
        ".##....##.##.....##.",
        ".##....##.##.....##.",
        ".##....##.##.....##.",
        ".########.##.....##.",
        ".########.##.....##.",
        ".##....##.##.....##.",
        ".##....##.##.....##.",
        ".##....##.##.######.",
        ".##....##.##.######.",
        ".##....##.####..###.",
        ".##....##..#########",
        ".##....##...#####.##",
        "....................",
        "....................",
    },
    // cruiser
    {
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "..........##........",
        ".........###........",
        "..#......###.....#..",
        "...###..####..###...",
        "....##.######.##....",
        ".##################.",
        "...################.",
        "....##############..",
        ".....############...",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    },
    // carrier
    {
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "............#.......",
        "...........#........",
        "..........###.......",
        "..........###.......",
        ".###################",
        "...#################",
        "....###############.",
        ".....#############..",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    },
    // destroyer
    {
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "..........##........",
        ".........###........",
        "....###..###........",
        "......#.#####.###...",
        "..################..",
        "....##############..",
        ".....############...",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    },
    // submarine
    {
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "..........#.........",
        "..........#.........",
        ".........##.........",
        ".........##.........",
        "....############....",
        "...##############...",
        "....############....",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    },
    // fort
    {
        "....................",
        "....................",
        "....................",
        "....................",
        "...........####.....",
        ".........########...",
        "........##########..",
        ".......###########..",
        "##################..",
        "##################..",
        ".......###########..",
        ".........#########..",
        ".........########...",
        ".........########...",
        ".........########...",
        ".........########...",
        ".........########...",
        ".........########...",
        "........##########..",
        "####################",
    },
    // wreck
    {
        "..........#.........",
        "..........#.........",
        ".......#..##........",
        "........#.###.......",
        "........######......",
        "......#.#######.....",
        "......#..######.....",
        ".......########.....",
        ".......########.....",
        "..........#####.....",
        "......#########.....",
        "....#.#.#######.....",
        "....###########.....",
        "....................",
        ".#....#......#....#.",
        "..#....#....#....#..",
        "...##...####...##...",
        ".....##......##.....",
        ".......######.......",
        "....................",
    },
};
// clang-format on
enum Pattern { BattleshipPattern, HeadquartersPattern, FirstUnitPattern, WreckPattern = 7 };

// Whether the window shows this pattern with its top-left at (x, y), in
// graphics colour figure on colour background; a mismatch is reported.
bool showsPattern(int x, int y, int pattern, int figure, int background) {
  for (int py = 0; py < 20; ++py) {
    for (int px = 0; px < 20; ++px) {
      int n = kPatterns[pattern][py][px] == '#' ? figure : background;
      if (test::screenPixel(x + px, y + py) != graphicsColor(n)) {
        ADD_FAILURE() << "pattern " << pattern << " pixel " << px << "," << py << " is " << std::hex
                      << test::screenPixel(x + px, y + py) << " not " << graphicsColor(n);
        return false;
      }
    }
  }
  return true;
}

// Whether the image shows this pattern in these colours, put unstretched
// at (600, 300).
bool imageShows(const ImageArray& image, int pattern, int figure, int background) {
  putImage(0, 600, 300, true, 19, 19, image);
  return showsPattern(600, 300, pattern, figure, background);
}

class GameTitleTest : public test::ConsoleTest {
 protected:
  void SetUp() override { resetTables(); }

  // Runs the program with this script until it ends; returns how.
  EndReason play(const std::string& script, int clock = 10 * 3600 + 7) {
    start(script, clock);
    runProgram(game::programStart);
    return run().endReason;
  }

  std::string line(int row) { return textDump().empty() ? "" : splitDump()[row]; }
  std::vector<std::string> splitDump() {
    std::vector<std::string> lines;
    std::string dump = textDump(), current;
    for (char c : dump) {
      if (c == '\n') {
        lines.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    return lines;
  }
};

}  // namespace

TEST_F(GameTitleTest, StopsAtTheMenuWithTitleAndMenuTexts) {
  EXPECT_EQ(play(""), EndReason::ScriptEnded);
  std::vector<std::string> lines = splitDump();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[1], std::string(26, ' ') + "ミニシミュレーションゲーム");
  EXPECT_EQ(lines[4], std::string(20, ' ') + "ノルザーグ！  for  WINDOWS 95 以降      Ver. 4.0");
  EXPECT_EQ(lines[9], std::string(30, ' ') + "どちらにしますか ？");
  EXPECT_EQ(lines[13], std::string(29, ' ') + "１　ゲームをおこなう");
  EXPECT_EQ(lines[16], std::string(29, ' ') + "２　説明を見る");
  EXPECT_EQ(lines[20], std::string(32, ' ') + "Hit 1 - 2 Key");
  // The sprite names were cleared with the rest of rows 9..21, the sprite
  // boxes with the graphics from (30, 160) to (600, 420).
  EXPECT_EQ(lines[12].find("敵戦艦"), std::string::npos);
  for (int r : {10, 11, 12, 14, 15, 17, 18, 19, 21}) EXPECT_EQ(lines[r], "") << r;
  for (auto [x, y] : {std::pair{170, 226}, {178, 334}, {405, 172}, {405, 226}, {405, 280}, {405, 334}, {405, 374}}) {
    EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
  }
  EXPECT_EQ(rndState(), 203u);  // the clock's seconds, 7, mixed into 204
  EXPECT_EQ(play("", 10 * 3600 + 37), EndReason::ScriptEnded);
  EXPECT_EQ(rndState(), 204u ^ 37u);  // both digits of the seconds
  // Text colours: title yellow, the prompt green.
  EXPECT_EQ(cell(26, 1).color, 6);
  EXPECT_EQ(cell(20, 4).color, 7);
  EXPECT_EQ(cell(30, 9).color, 4);
  EXPECT_EQ(cell(29, 13).color, 6);
  EXPECT_EQ(cell(29, 16).color, 6);
  EXPECT_EQ(cell(32, 20).color, 6);
}

TEST_F(GameTitleTest, OptionQuestionsAtTheirPositions) {
  EXPECT_EQ(play("172"), EndReason::ScriptEnded);  // stops at the message-time question
  std::vector<std::string> lines = splitDump();
  EXPECT_EQ(lines[10], std::string(16, ' ') + "ＧＡＭＥ ＴＹＰＥは　？　  Hit  1  -  5  Key");
  EXPECT_EQ(lines[11], std::string(45, ' ') + "(簡略) (複雑)");
  EXPECT_EQ(lines[15], std::string(27, ' ') + "難易度は　？　  Hit  1  -  3  Key");
  EXPECT_EQ(lines[16], std::string(46, ' ') + "(易)   (難)");
  EXPECT_EQ(lines[20], std::string(15, ' ') + "メッセージ表示時間は　？    Hit  0  -  9  Key");
  EXPECT_EQ(lines[21], std::string(46, ' ') + "(短)   (長)");
  EXPECT_EQ(lines[22], std::string(34, ' ') + "9 では 何かキーを 押すまで停止");
  // The menu went before the questions came; all of them are in colour 6.
  for (int row : {9, 12, 13, 14, 17, 18, 19}) EXPECT_EQ(lines[row], "") << row;
  for (auto [c, r] : {std::pair{16, 10}, {45, 11}, {27, 15}, {46, 16}, {15, 20}, {46, 21}, {34, 22}}) {
    EXPECT_EQ(cell(c, r).color, 6) << c << "," << r;
  }
  EXPECT_EQ(game::gameType, 2);
  EXPECT_EQ(game::typeKey, 7);
  EXPECT_EQ(game::difficulty, 1);
}

TEST_F(GameTitleTest, OptionsFromTheKeys) {
  EXPECT_EQ(play("1225"), EndReason::ScriptEnded);
  EXPECT_EQ(game::gameType, 2);
  EXPECT_EQ(game::typeKey, 0);
  EXPECT_EQ(game::difficulty, 1);
  EXPECT_EQ(game::messageTime, 5);
  EXPECT_EQ(game::pauseLength, 250);
  EXPECT_EQ(game::completeVictoryThreshold, 30);
  EXPECT_EQ(game::hqIntact, 1);
}

TEST_F(GameTitleTest, KeyRulesOfTheThreeQuestions) {
  // typeKey is checked after the game started: free placement (keys 6 to 9)
  // has set it back to the game type by then.
  struct Case {
    const char* script;
    int gameType, typeKey, difficulty, messageTime, pauseLength;
  } cases[] = {
      {"1x3a1", 2, 0, 2, 1, 50},     // any non-digit is game type 2; "a" at message time ignored
      {"10x29", 2, 0, 1, 9, 450},    // 0 is game type 2; "x" at the difficulty ignored
      {"1506043", 5, 0, 3, 3, 150},  // difficulty: 0 and 6 ignored, 4 accepted
      {"1950Z", 4, 4, 4, 0, 0},      // key 9: free placement with game type 4, ended with Z; "0": message time 0
      {"1650Z", 1, 1, 4, 0, 0},
  };
  for (const Case& c : cases) {
    resetTables();
    EXPECT_EQ(play(c.script), EndReason::ScriptEnded) << c.script;
    EXPECT_EQ(game::gameType, c.gameType) << c.script;
    EXPECT_EQ(game::typeKey, c.typeKey) << c.script;
    EXPECT_EQ(game::difficulty, c.difficulty) << c.script;
    EXPECT_EQ(game::messageTime, c.messageTime) << c.script;
    EXPECT_EQ(game::pauseLength, c.pauseLength) << c.script;
  }
  resetTables();
  EXPECT_EQ(play("195"), EndReason::ScriptEnded);  // stops at the message-time question
  EXPECT_EQ(game::typeKey, 9);
  EXPECT_EQ(game::gameType, 4);
}

TEST_F(GameTitleTest, MessageTimeZeroKeepsThePauseLength) {
  game::pauseLength = 300;
  game::messageTime = 5;  // what an earlier game chose
  EXPECT_EQ(play("1120"), EndReason::ScriptEnded);
  EXPECT_EQ(game::messageTime, 0);
  EXPECT_EQ(game::pauseLength, 300);
}

TEST_F(GameTitleTest, VictoryThresholdByGameType) {
  const int expected[] = {18, 30, 50, 66, 66};
  for (int t = 1; t <= 5; ++t) {
    resetTables();
    EXPECT_EQ(play("1" + std::to_string(t) + "11"), EndReason::ScriptEnded);
    EXPECT_EQ(game::completeVictoryThreshold, expected[t - 1]) << t;
  }
}

TEST_F(GameTitleTest, OtherKeysLeaveTheMenuUnchanged) {
  EXPECT_EQ(play("x93"), EndReason::ScriptEnded);
  std::vector<std::string> lines = splitDump();
  EXPECT_EQ(lines[9], std::string(30, ' ') + "どちらにしますか ？");
  EXPECT_EQ(lines[20], std::string(32, ' ') + "Hit 1 - 2 Key");
}

TEST_F(GameTitleTest, SpritesHaveTheirBackgroundsAndFigureColours) {
  EXPECT_EQ(play(""), EndReason::ScriptEnded);
  // Put each image somewhere and look at its pixels.
  auto colours = [&](const ImageArray& image) {
    putImage(0, 600, 300, true, 19, 19, image);
    std::set<std::uint32_t> seen;
    for (int y = 300; y < 320; ++y)
      for (int x = 600; x < 620; ++x) seen.insert(pixel(x, y));
    return seen;
  };
  EXPECT_EQ(colours(game::battleshipImage), (std::set<std::uint32_t>{0x00FFFF, 0xFF0000}));
  EXPECT_EQ(colours(game::hqImages[0]), (std::set<std::uint32_t>{0x808080, 0xFFFF00}));
  EXPECT_EQ(colours(game::hqImages[1]), (std::set<std::uint32_t>{0x808080, 0xFF0000}));
  EXPECT_EQ(colours(game::shipImages[game::Fort][game::Ready]), (std::set<std::uint32_t>{0x00FF00, 0xFFFF00}));
  EXPECT_EQ(colours(game::shipImages[game::Cruiser][game::Commanded]), (std::set<std::uint32_t>{0x00FFFF, 0x0000FF}));
  EXPECT_EQ(colours(game::shipImages[game::Submarine][game::Damaged]), (std::set<std::uint32_t>{0x00FFFF, 0xFF0000}));
  // The headquarters images differ only where the figure is.
  EXPECT_NE(game::hqImages[0], game::hqImages[1]);
}

TEST_F(GameTitleTest, UnitKindsAndNamesBySlot) {
  using namespace game;
  // Slots 1 to 48 in blocks of ten: S squadron, D destroyer, A carrier,
  // C cruiser, F fort.
  const std::string kinds =
      "SSSSDACDFF"
      "SSSSDACAFF"
      "SSSSDACDFF"
      "SSSSDACAFF"
      "SSSSDACD";
  struct Kind {
    UnitKind kind;
    const char* name;
  };
  auto expected = [](char k) {
    switch (k) {
      case 'S': return Kind{Submarine, "潜水艦"};
      case 'D': return Kind{Destroyer, "駆逐艦"};
      case 'A': return Kind{Carrier, "航空母艦"};
      case 'C': return Kind{Cruiser, "巡洋艦"};
      default: return Kind{Fort, "要塞砲"};
    }
  };
  for (int slot = 1; slot <= 48; ++slot) {
    Kind k = expected(kinds[slot - 1]);
    EXPECT_EQ(unitKindOf(slot), k.kind) << slot;
    EXPECT_STREQ(unitNameOf(slot), k.name) << slot;
  }
  EXPECT_TRUE(isHex(2, 1));
  EXPECT_FALSE(isHex(2, 2));
  EXPECT_EQ(cellX(44), 431);
  EXPECT_EQ(cellY(9), 160);
}

class SpriteTest : public test::GameTest {};

TEST_F(SpriteTest, EveryImageIsItsPatternInTheColoursOfItsVariant) {
  using namespace game;
  std::int64_t before = run().virtualMicros;
  buildSprites();
  EXPECT_EQ(run().virtualMicros - before, 500'000);  // the closing half-second pause
  EXPECT_TRUE(imageShows(battleshipImage, BattleshipPattern, 5, 11));
  EXPECT_TRUE(imageShows(hqImages[0], HeadquartersPattern, 13, 1));
  EXPECT_TRUE(imageShows(hqImages[1], HeadquartersPattern, 5, 1));
  const int figure[5] = {3, 13, 15, 7, 5};  // Commanded, Ready, Held, Finished, Damaged
  for (int kind = Cruiser; kind <= Fort; ++kind) {
    for (int variant = Commanded; variant <= Damaged; ++variant) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " variant " << variant);
      EXPECT_TRUE(
          imageShows(shipImages[kind][variant], FirstUnitPattern + kind, figure[variant], kind == Fort ? 9 : 11));
    }
  }
}

TEST_F(SpriteTest, TheTitleClearsTextAndGraphics) {
  using namespace game;
  buildSprites();  // built already: the title draws nothing but its texts
  fillBox(0, 0, 0, 639, 383, 15);
  titleScreen();
  EXPECT_EQ(pixel(600, 50), 0u);
  EXPECT_EQ(pixel(170, 226), 0u);
  std::vector<std::string> lines = test::dumpLines();
  for (int r : {0, 2, 3, 5, 12, 18}) EXPECT_EQ(lines[r], "") << r;
}

TEST_F(SpriteTest, TheBuildShowsEachFigureBesideItsName) {
  using namespace game;
  buildSprites();
  std::vector<std::string> lines = test::dumpLines();
  EXPECT_EQ(lines[9], std::string(54, ' ') + "巡洋艦");
  EXPECT_EQ(lines[12], std::string(26, ' ') + "敵戦艦" + std::string(22, ' ') + "航空母艦");
  EXPECT_EQ(lines[15], std::string(54, ' ') + "駆逐艦");
  EXPECT_EQ(lines[18], std::string(26, ' ') + "指令部" + std::string(22, ' ') + "潜水艦");
  EXPECT_EQ(lines[21], std::string(54, ' ') + "要塞砲");
  // The boxes stay as the last colouring left them: the standing
  // headquarters, every unit Commanded.
  EXPECT_TRUE(showsPattern(168, 216, BattleshipPattern, 5, 11));
  EXPECT_TRUE(showsPattern(168, 324, HeadquartersPattern, 13, 1));
  for (int kind = Cruiser; kind <= Submarine; ++kind) {
    int top = 54 * kind + 162;
    EXPECT_TRUE(showsPattern(400, top, FirstUnitPattern + kind, 3, 11)) << kind;
    for (auto [x, y] : {std::pair{405, top - 1}, {405, top + 20}, {399, top + 5}, {420, top + 5}}) {
      EXPECT_EQ(test::screenPixel(x, y), 0u) << "beside box " << kind << ": " << x << "," << y;
    }
  }
  for (auto [x, y] :
       {std::pair{175, 215}, {175, 236}, {167, 220}, {188, 220}, {175, 323}, {175, 344}, {167, 330}, {188, 330}}) {
    EXPECT_EQ(test::screenPixel(x, y), 0u) << x << "," << y;
  }
  // The fort's box, whose place in the column would run off the window's
  // foot, stands on the last pixel row instead: rows 364 to 383.
  EXPECT_TRUE(showsPattern(400, 364, FirstUnitPattern + int{Fort}, 3, 9));
  for (auto [x, y] : {std::pair{405, 363}, {399, 370}, {420, 370}}) {
    EXPECT_EQ(test::screenPixel(x, y), 0u) << "beside the fort's box: " << x << "," << y;
  }
}

TEST_F(SpriteTest, TheWreckIsPlottedOverTheHexFromItsOwnPattern) {
  using namespace game;
  // Whatever was read before, the wreck starts at its own pattern.
  std::int16_t value;
  restoreData(game::kPixelDataStart);
  for (int i = 0; i < 57; ++i) readData(value);
  fillBox(0, cellX(20), cellY(9), cellX(20) + 19, cellY(9) + 19, 11);
  drawWreck(20, 9);
  EXPECT_TRUE(showsPattern(cellX(20), cellY(9), WreckPattern, 5, 11));
}

TEST_F(GameTitleTest, AGameMapsItsBoardAfterTheOptions) {
  // Game type 1, difficulty 1, no message time: the run stops at the first
  // unit the player move phase offers, with the map on the screen.
  EXPECT_EQ(play("1110"), EndReason::ScriptEnded);
  EXPECT_EQ(pixel(100, 0), graphicsColor(9));   // the land strip of row 1
  EXPECT_EQ(pixel(302, 25), graphicsColor(9));  // land of row 2 at column 31
  EXPECT_EQ(game::unitCount, 8);
  EXPECT_EQ(game::hqIntact, 1);
  EXPECT_EQ(game::Board[44][9], 15);
  for (int u = 1; u <= 8; ++u) {  // each unit's hex holds its digit
    const game::UnitSlot& unit = game::UnitTable[u];
    EXPECT_EQ(game::Board[unit.col][unit.row] / 10, game::unitKindOf(u) == game::Submarine ? 1 : 2) << u;
  }
}
