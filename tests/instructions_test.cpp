// The instruction pages, turned through key scripts on the headless runtime:
// their texts and colours, the pictures of pages 8 and 9, and the way back to
// the title and menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console_fixture.h"
#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"
#include "game_fixture.h"

using namespace console;

namespace {

// Every text of every page: page, column, row, text colour, text.
struct PageText {
  // Pages count from 1 as the reader turns them, while column and row count from 0 on the 80 x 24
  // text screen. The colour is a colour number, not an RGB value.
  int page, column, row, color;
  const char* text;
};

// Blanks inside the texts matter: a full-width blank fills two columns and an ASCII one fills one,
// and the rows are compared byte by byte. Swapping a full-width blank for two ASCII ones would
// look the same on screen but fail the test.
constexpr PageText kPageTexts[] = {
    {1, 21, 3, 6, "あなたの役割はある国の艦隊司令官です"},
    {1, 21, 6, 6, "あなたの担当する地区の指令部を破壊するために"},
    {1, 19, 7, 6, "敵国が新しく開発した巨大戦艦が出撃したという"},
    {1, 19, 8, 6, "報告がはいってきました"},
    {1, 21, 11, 6, "あなたは与えられてた艦隊を指揮して、敵戦艦を"},
    {1, 19, 12, 6, "迎撃しなければなりません"},
    {1, 21, 15, 6, "敵戦艦は機雷原も通過できるセラミック装甲を備え"},
    {1, 19, 16, 6, "強力な武器を多数持っています"},
    {1, 21, 19, 6, "あなたははたして指令部を守りきれるでしょうか"},
    {2, 17, 1, 6, "ゲームは指揮下の艦隊の隻数で５つのタイプにわかれています"},
    {2, 15, 2, 6, "ただし隻数が増すと敵戦艦の装備もそれに応じて強力になります"},
    {2, 17, 5, 6, "また難易度の設定値を大きくすると味方艦隊の隻数は変わらずに"},
    {2, 15, 6, 6, "敵戦艦の装備だけがより強力になります"},
    {2, 15, 9, 7, "勝利条件"},
    {2, 17, 11, 6, "指令部を守りきれるかどうかで勝敗が決まります"},
    {2, 17, 13, 6, "敵戦艦は指令部の破壊に成功すると帰っていきますが"},
    {2, 15, 14, 6, "たとえ帰りに敵戦艦を沈めてもあなたの負けとなります"},
    {2, 17, 15, 6, "勝敗の評価は、敵戦艦を沈めることができたかどうかによって"},
    {2, 15, 16, 6, "また味方艦隊の損害の程度により何段階かにわかれています"},
    {2, 17, 18, 6, "指令部には防御力はないので、敵戦艦の持つ武器の射程距離内に"},
    {2, 15, 19, 6, "はいればもちろん破壊されてしまいますが、敵戦艦の武装をすべて"},
    {2, 15, 20, 6, "破壊することに成功しても、敵戦艦の推進機がひとつでも残って"},
    {2, 15, 21, 6, "いれば、敵戦艦は体当たりで指令部を破壊することができます"},
    {3, 15, 0, 6, "ゲームは次の順序で進行します"},
    {3, 19, 2, 6, "１　敵戦艦移動フェイズ"},
    {3, 19, 4, 6, "２　敵戦艦攻撃フェイズ"},
    {3, 19, 6, 6, "３　味方艦隊移動フェイズ"},
    {3, 19, 8, 6, "４　味方艦隊攻撃フェイズ"},
    {3, 19, 10, 6, "５　駆逐艦移動フェイズ       勝負がつかなければまた１に戻る"},
    {3, 13, 12, 7, "敵戦艦移動フェイズ"},
    {3, 17, 14, 6, "敵戦艦の移動力初期値は３ですが、攻撃で推進機を失うと減少します"},
    {3, 17, 15, 6, "（開始時の１／３以上失うと２に、２／３以上失うと１になります）"},
    {3, 17, 17, 6, "敵戦艦は移動時に体当たりで攻撃を行うことができます"},
    {3, 17, 18, 6, "体当たりを受けた味方の艦船は沈没または損傷状態となりますが"},
    {3, 15, 19, 6, "敵戦艦は１隻への体当たりにつき１つ（巡洋艦の場合は２つ）の"},
    {3, 15, 20, 6, "推進機を失うだけです"},
    {3, 17, 21, 6, "ただし潜水艦への体当たりでは推進機を失うことはありません"},
    {4, 13, 0, 7, "敵戦艦攻撃フェイズ"},
    {4, 17, 2, 6, "敵戦艦はこのフェイズ開始時に保有しているすべての武器を"},
    {4, 15, 3, 6, "使用することができます"},
    {4, 17, 4, 6, "１つの対艦ミサイルは１ゲームにつき１回だけしか使用できないため"},
    {4, 15, 5, 6, "発射するごとに保有数は減少していきますが、砲や爆雷は味方艦隊の"},
    {4, 15, 6, 6, "攻撃によって破壊されない限り、毎回使用することができます"},
    {4, 17, 8, 6, "攻撃の成功率は敵戦艦が攻撃に使用する武器の持つ攻撃力と"},
    {4, 15, 9, 6, "攻撃対象の艦船または要塞砲の防御力との比によって決まります"},
    {4, 17, 11, 6, "敵戦艦の攻撃が成功すると、攻撃対象の艦船は沈没するか損傷状態に"},
    {4, 15, 12, 6, "なります"},
    {4, 17, 14, 6, "損傷状態になった艦船はその直後の移動および攻撃フェイズには"},
    {4, 15, 15, 6, "行動を行えませんが、次の回には正常状態に修復されます"},
    {4, 17, 16, 6, "損傷状態の艦船が再度の攻撃によりまた損傷の結果となった場合は"},
    {4, 15, 17, 6, "沈没になります"},
    {4, 17, 19, 6, "潜水艦は数隻の艦が戦隊を編成しているという設定ですので"},
    {4, 15, 20, 6, "損傷状態になるかわりに隻数の減少となります"},
    {4, 15, 21, 6, "（攻撃力３と表示された潜水艦は、実際は攻撃力１の艦３隻です）"},
    {5, 13, 0, 7, "味方艦隊移動フェイズ"},
    {5, 17, 2, 6, "移動はその艦船の移動力の分だけ６方向に可能です"},
    {5, 15, 3, 6, "テンキー部分で対応する方向の数字キーを押して移動させてください"},
    {5, 15, 4, 6, "移動力を残して移動を終了させたい場合には０キーを押してください"},
    {5, 17, 6, 6, "移動の際、陸地はすべて通過できませんし、機雷原は潜水艦以外の"},
    {5, 15, 7, 6, "水上艦は通過できません"},
    {5, 17, 9, 6, "移動対象の艦船は自動的に指定されますが、未移動の艦船が移動の"},
    {5, 15, 10, 6, "障害となる場合には、５キーを押せば順番を後にすることができます"},
    {5, 17, 12, 6, "敵戦艦に体当たりを行って推進機を破壊することも可能です"},
    {5, 15, 13, 6, "その場合体当たりをおこなった艦船は沈没してしまいます"},
    {5, 17, 15, 6, "Ｚキーを押すことにより全艦船の移動を終了させることができます"},
    {5, 17, 17, 6, "Ｚキーを押した場合を除いて、全艦船に移動の指示を出し終えた時に"},
    {5, 15, 18, 6, "やりなおしますかと質問されます"},
    {5, 17, 19, 6, "ここで一定時間内にＹキーを押せば、そのフェイズの最初から再び"},
    {5, 15, 20, 6, "移動をやりなおすことができます"},
    {5, 15, 21, 6, "（その時間はゲーム開始時に決めたメッセージ表示時間に比例します）"},
    {6, 13, 0, 7, "味方艦隊攻撃フェイズ"},
    {6, 17, 2, 6, "攻撃は敵戦艦の持つ装備（武器および推進機）を対象におこないます"},
    {6, 17, 4, 6, "攻撃の成功率は攻撃する艦船の攻撃力と攻撃対象となる"},
    {6, 15, 5, 6, "敵戦艦の装備の防御力との比によります"},
    {6, 17, 7, 6, "攻撃が成功すれば対象となった装備がひとつ破壊されますが、"},
    {6, 15, 8, 6, "失敗ならそのままで、敵戦艦は損傷状態になることはありません"},
    {6, 17, 9, 6, "ただし推進機への攻撃においては成功率は常に３３％で"},
    {6, 15, 10, 6, "攻撃が成功すると攻撃力と同じ数だけ推進機が破壊されます"},
    {6, 17, 12, 6, "攻撃の成功率を上げるために複数の艦船が共同で攻撃をおこなえます"},
    {6, 15, 13, 6, "共同攻撃の対象がミサイルならば６キー、主砲ならば７キー"},
    {6, 15, 14, 6, "副砲ならば８キー、爆雷ならば９キーを押してください"},
    {6, 15, 15, 6, "（推進機を対象とした共同攻撃はおこなえません）"},
    {6, 17, 16, 6, "次の艦船の番のときに１から４のキーを押せば攻撃が行われます"},
    {6, 15, 17, 6, "さらに攻撃力を集中したい場合は次のときも６から９のキーを"},
    {6, 15, 18, 6, "押してください"},
    {6, 17, 20, 6, "最後の艦船の番が終わっても、まだ６から９のキーが押された"},
    {6, 15, 21, 6, "ままであるときは自動的に攻撃がおこなわれます"},
    {7, 17, 0, 6, "敵戦艦が保有するすべての武器および推進機を破壊することに"},
    {7, 15, 1, 6, "成功すれば敵戦艦は沈没します"},
    {7, 19, 3, 4, "攻撃成功率"},
    {7, 21, 5, 6, "攻撃力の合計を防御力で割った値が"},
    {7, 21, 6, 6, "１未満では１６％、１以上２未満では３３％、"},
    {7, 21, 7, 6, "２以上３未満では５０％、３以上４未満では６６％、"},
    {7, 21, 8, 6, "４以上５未満では８３％、５以上では１００％です"},
    {7, 13, 10, 7, "駆逐艦移動フェイズ"},
    {7, 17, 12, 6, "ここでは駆逐艦だけが移動できます"},
    {7, 17, 13, 6, "移動方法等は味方艦隊移動フェイズと同様です"},
    {7, 19, 16, 5, "参考　　　敵戦艦の攻撃成功率"},
    {7, 21, 17, 6, "１未満　　沈没　１６％　　損傷　４２％"},
    {7, 21, 18, 6, "２未満　　沈没　３３％    損傷　３３％"},
    {7, 21, 19, 6, "３未満　　沈没　５０％　　損傷　２５％"},
    {7, 21, 20, 6, "４未満　　沈没　６６％　　損傷　１６％"},
    {7, 21, 21, 6, "５未満　　沈没　８３％　　損傷　　８％"},
    {8, 13, 4, 6, "巡洋艦"},
    {8, 13, 8, 6, "航空母艦"},
    {8, 13, 12, 6, "駆逐艦"},
    {8, 13, 16, 6, "潜水艦"},
    {8, 13, 20, 6, "要塞砲"},
    {8, 22, 1, 6, "移動力 攻撃力 防御力 射程距離"},
    {8, 24, 4, 6, "３　   ４ 　　３　　 ２"},
    {8, 24, 8, 6, "２　　 ３ 　　２　　 ４"},
    {8, 22, 12, 6, "４＋３　 ２ 　　２　　 ２"},
    {8, 24, 16, 6, "２　 １～３ １～３　 １"},
    {8, 24, 20, 6, "０　　 ６ 　　１　　 ８"},
    {8, 61, 4, 6, "指令部"},
    {8, 61, 8, 6, "敵戦艦"},
    {8, 61, 12, 6, "海"},
    {8, 61, 16, 6, "陸   （通過は不可）"},
    {8, 61, 20, 6, "機雷 （敵戦艦および"},
    {8, 68, 21, 6, "潜水艦のみが"},
    {8, 68, 22, 6, "通過可能）"},
    {9, 29, 1, 6, "行動の指示対象となっている艦船"},
    {9, 29, 5, 6, "移動・攻撃等の行動可能な艦船"},
    {9, 29, 9, 6, "移動を保留している艦船"},
    {9, 29, 13, 6, "行動を終了した艦船"},
    {9, 29, 17, 6, "損傷艦 （行動はできません）"},
    {9, 29, 21, 6, "破壊された指令部   （指令部を破壊されると負けです）"},
    {10, 9, 0, 6, "敵戦艦の武装"},
    {10, 25, 2, 6, "攻撃力 　防御力 　射程距離　　"},
    {10, 9, 4, 6, "対艦ミサイル      ６　　   ３　　　 ５"},
    {10, 9, 6, 6, "主砲　　　　　　  ４　　   ４　　　 ３"},
    {10, 9, 8, 6, "副砲　　　　　　  ３　　   ３　　　 ２"},
    {10, 9, 10, 6, "爆雷発射機　　　　１　　   １　　　 １　　（潜水艦と指令部のみに有効）"},
    {10, 9, 12, 6, "推進機　　　　　　０　　   １　　　 ０"},
    {10, 15, 16, 6, "隠しコマンド （というほどのものではありませんが）"},
    {10, 19, 18, 6, "最初の ＧＡＭＥ ＴＹＰＥ 選択のところで６から９のキーを押すと"},
    {10, 17, 19, 6, "味方の艦船の初期配置を変えられる特別のモードに入れます"},
    {10, 19, 20, 6, "ただし ＴＹＰＥ ５ ではこのモードを選択できません"},
    {10, 19, 21, 6, "また要塞砲の位置を変えることもできません"},
    {11, 27, 0, 6, "味方艦隻数　    　　　　　　　　　敵戦艦装備"},
    {11, 16, 1, 6, "巡洋艦 駆逐艦 空母 潜水艦 要塞砲　ミサイル 主砲 副砲 爆雷 推進機"},
    {11, 0, 3, 6, "TYPE１ 難易度１ 　１　　 ２　　１　　 ４　　０　　　  ０ 　 ０ 　 ２　 ４　 ３０"},
    {11, 13, 4, 6, "２                                       １    １ 　 ４   ６　 ４５"},
    {11, 13, 5, 6, "３                                       ２　　２　  ６　 ８　 ６０"},
    {11, 0, 7, 6, "TYPE２ 難易度１　 ２　   ３　　３　　 ８　　２　　　　２　　１　  ４　 ８　 ４５"},
    {11, 13, 8, 6, "２                                       ４　　２　  ６ １０　 ６０"},
    {11, 13, 9, 6, "３                                       ６    ３    ８ １２   ７５"},
    {11, 0, 11, 6, "TYPE３ 難易度１   ３     ５    ４ 　１２    ４        ６    ２    ６ １２   ６０"},
    {11, 13, 12, 6, "２                                       ９　  ３　  ８ １４   ７５"},
    {11, 13, 13, 6, "３                                     １２    ４  １０ １６   ９０"},
    {11, 0, 15, 6, "TYPE４ 難易度１   ４     ６    ６   １６    ６      １２    ３    ８ １６   ７５"},
    {11, 13, 16, 6, "２                                     １６    ４  １０ １８   ９０"},
    {11, 13, 17, 6, "３                                     ２０    ５  １２ ２０ １０５"},
    {11, 0, 19, 6, "TYPE５ 難易度１   ５     ８    ７   ２０    ８      ２０    ４  １０ ２０   ９０"},
    {11, 13, 20, 6, "２                                     ２５    ５  １２ ２２ １０５"},
    {11, 13, 21, 6, "３                                     ３０    ６  １４ ２４ １２０"},
};

// The 24 rows a page shows when its texts are laid on an empty screen: a
// character of more than one byte takes two columns; trailing blanks go.
std::vector<std::string> pageRows(int page) {
  // Each cell holds a whole character as a string, because one character may be several bytes long
  // while the layout counts columns.
  std::vector<std::vector<std::string>> cells(24, std::vector<std::string>(80, " "));
  auto lay = [&](int column, int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      // The first byte tells the length: below 0x80 is one byte, below 0xE0 two, anything else
      // three. "あ" starts with 0xE3 and so takes three. A four-byte character would be cut short,
      // so the table must keep to shorter ones.
      std::size_t length =
          (static_cast<unsigned char>(text[i]) < 0x80) ? 1 : (static_cast<unsigned char>(text[i]) < 0xE0 ? 2 : 3);
      cells[row][column] = std::string(text.substr(i, length));
      // The second column of a wide character gets an empty string, not a blank, so joining the
      // cells gives the character once with no gap after it. Nothing checks the column here, so a
      // text must end before column 80.
      if (length > 1) cells[row][++column] = "";
      ++column;
      i += length;
    }
  };
  for (const PageText& t : kPageTexts) {
    if (t.page == page) lay(t.column, t.row, t.text);
  }
  // The prompt stands on every page, so it is added here and not repeated in the table. Its colour
  // is checked separately.
  lay(32, 23, "Hit Any Key");
  std::vector<std::string> rows;
  for (const auto& row : cells) {
    std::string line;
    for (const std::string& c : row) line += c;
    // Only ASCII blanks are trimmed, so a full-width blank at the end of a text stays. On an empty
    // row the search returns npos, and adding 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

// The battleship image as the first title screen of a run built it.
ImageArray builtBattleship;

class InstructionsTest : public test::ConsoleTest {
 protected:
  // The game's tables outlive a single run, so each test starts from fresh ones. Tests that run
  // the program several times reset them again before each pass.
  void SetUp() override { game::resetTables(); }

  // Key 2 at the menu, then this many presses of key: the run stops, its
  // script used up, waiting on page keys + 1.
  EndReason turnPages(int keys, const std::string& key = "x") {
    std::string script = "2";
    // The key is a piece of script, so it may be a token such as "{esc}" or even "{wait 20}x".
    // With 7 presses of "x" the script is "2xxxxxxx": the 2 opens page 1 and the presses lead to
    // page 8.
    for (int i = 0; i < keys; ++i) script += key;
    start(script);
    // The program never finishes by itself here. It ends when it asks for a key and the script has
    // none left, which leaves the wanted page on the screen for the checks.
    runProgram(game::programStart);
    return run().endReason;
  }

  static std::string line(int row) {
    std::vector<std::string> lines(1);
    // Going byte by byte is enough, since a newline byte never occurs inside a multi-byte UTF-8
    // character.
    for (char c : textDump()) {
      if (c == '\n') {
        lines.emplace_back();
      } else {
        lines.back() += c;
      }
    }
    // A row beyond the end of the dump counts as empty, so a caller can ask for a lower row
    // without knowing how many lines the dump has.
    return row < static_cast<int>(lines.size()) ? lines[row] : "";
  }

  // The window's pixels of the 21 x 21 box putImage fills from (x, y), cut at
  // the bottom of the window.
  static std::vector<std::uint32_t> box(int x, int y) {
    std::vector<std::uint32_t> pixels;
    // For y = 376 the rows stop at 383 instead of 396, giving 8 rows of 21 pixels. Both ends are
    // inclusive, which matches the 21 x 21 pixels that offsets of 20 fill.
    for (int py = y; py <= std::min(y + 20, 383); ++py)
      for (int px = x; px <= x + 20; ++px) pixels.push_back(pixel(px, py));
    return pixels;
  }

  // Whether the box at (x, y) shows this image: putting it there once more
  // changes none of its pixels.
  static bool shows(int x, int y, const ImageArray& image) {
    std::vector<std::uint32_t> before = box(x, y);
    // This draws on the window under test. If the image was not there before, it is there
    // afterwards, so a second call for the same place would succeed even though the first one
    // failed. Pixels outside the box are not compared.
    putImage(0, x, y, true, 20, 20, image);
    return box(x, y) == before;
  }
};

}  // namespace

TEST_F(InstructionsTest, EveryPageShowsExactlyItsTextsInTheirColours) {
  for (int page = 1; page <= 11; ++page) {
    // Names the page in every failure below, which would otherwise look the same for all eleven
    // passes.
    SCOPED_TRACE(testing::Message() << "page " << page);
    game::resetTables();
    // Page 1 is already up after the menu key, so page n needs n - 1 presses. Checking the rows of
    // a page that was never reached would only add noise, hence ASSERT.
    ASSERT_EQ(turnPages(page - 1), EndReason::ScriptEnded);
    // All 24 rows are compared, not just those with text, so anything left over from the page
    // before fails too.
    EXPECT_EQ(test::dumpLines(), pageRows(page));
    for (const PageText& t : kPageTexts) {
      if (t.page == page) {
        // Only the cell where the text starts is looked at. The rest of the text is covered by the
        // row comparison, which knows nothing of colours.
        EXPECT_EQ(cell(t.column, t.row).color, t.color) << t.text;
      }
    }
    EXPECT_EQ(cell(32, 23).color, 4);
  }
}

TEST_F(InstructionsTest, Page8ShowsTheUnitsAndTheMapSymbols) {
  using namespace game;
  ASSERT_EQ(turnPages(7), EndReason::ScriptEnded);
  // The symbols on the right stand 72 pixels apart, at y = 70, 142, 214, 286 and 358. The middle
  // of a 20 pixel symbol is therefore its corner plus 10.
  EXPECT_EQ(pixel(450 + 10, 214 + 10), 0x00FFFFu);  // sea
  EXPECT_EQ(pixel(450 + 10, 286 + 10), 0x00FF00u);  // land
  EXPECT_EQ(pixel(455, 365), 0x00FFFFu);            // the minefield's sea ...
  EXPECT_EQ(pixel(459, 360), 0x000000u);            // ... and its edge, two pixels wide
  EXPECT_EQ(pixel(460, 375), 0x000000u);
  EXPECT_EQ(pixel(461, 360), 0x00FFFFu);
  test::expectBox(450, 214, 469, 233, 11);
  test::expectBox(450, 286, 469, 305, 9);
  EXPECT_EQ(pixel(450, 358), 0x00FFFFu);  // the minefield's hex, its edge inside
  EXPECT_EQ(pixel(469, 377), 0x00FFFFu);
  // The four black pixels lie just outside the left, bottom, right and top sides, so the symbol is
  // held to exactly 20 x 20, from (450, 358) to (469, 377).
  EXPECT_EQ(pixel(449, 358), 0u);
  EXPECT_EQ(pixel(469, 378), 0u);
  EXPECT_EQ(pixel(470, 377), 0u);
  EXPECT_EQ(pixel(450, 357), 0u);
  test::expectBox(459, 359, 460, 376, 0);
  EXPECT_EQ(scratchImage, battleshipImage);  // the last picture went through it
  for (int kind = Cruiser; kind <= Fort; ++kind) {
    // The units stand 72 pixels apart in the order of their kinds, each in its Commanded variant.
    EXPECT_TRUE(shows(50, 72 * kind + 70, shipImages[kind][Commanded])) << kind;
  }
  EXPECT_TRUE(shows(450, 70, hqImages[0]));
  EXPECT_TRUE(shows(450, 142, battleshipImage));
}

TEST_F(InstructionsTest, Page9ShowsTheCruiserVariantsAndTheDestroyedHeadquarters) {
  using namespace game;
  ASSERT_EQ(turnPages(8), EndReason::ScriptEnded);
  // The destroyed headquarters is the last picture drawn on this page, so its image is what
  // remains in the scratch array.
  EXPECT_EQ(scratchImage, hqImages[1]);
  for (int variant = Commanded; variant <= Damaged; ++variant) {
    EXPECT_TRUE(shows(140, 72 * variant + 16, shipImages[Cruiser][variant])) << variant;
  }
  EXPECT_TRUE(shows(140, 376, hqImages[1]));  // its lower rows lie below the window
}

TEST_F(InstructionsTest, AfterTheLastPageTheTitleAndMenuReturnWithoutRebuildingSprites) {
  // One key for the menu and one for each of the eleven pages. The last press leaves page 11, and
  // the script then runs out at the menu that follows.
  start("2" + std::string(11, 'x'));
  runProgram([] {
    registerModule(Module{"NORZA95", game::pixelData()});
    game::titleScreen();
    // The copy must be taken after titleScreen, which builds the image, and before the mark is
    // made. It goes to a namespace variable because this lambda captures nothing.
    builtBattleship = game::battleshipImage;
    game::battleshipImage[400] ^= 0x0101;  // a mark that building the sprites again would undo
    game::programStart();
  });
  EXPECT_EQ(run().endReason, EndReason::ScriptEnded);
  // The title and menu texts show that the program came back from the pages and did not simply
  // stop on the last one.
  EXPECT_EQ(line(1), std::string(26, ' ') + "ミニシミュレーションゲーム");
  EXPECT_EQ(line(9), std::string(30, ' ') + "どちらにしますか ？");
  EXPECT_EQ(line(16), std::string(29, ' ') + "２　説明を見る");
  EXPECT_EQ(line(23), "");  // the last page's prompt went with the rest of it
  ImageArray marked = builtBattleship;
  // The same XOR applied to the clean copy gives the expected image. XOR with a nonzero value
  // always changes the element, so a rebuilt image could not match, and comparing the whole array
  // also catches a change anywhere else.
  marked[400] ^= 0x0101;
  EXPECT_EQ(game::battleshipImage, marked);
}

TEST_F(InstructionsTest, AnyKeyTurnsAPage) {
  // The last one comes only after the page has polled for a while.
  for (const char* key : {"{esc}", "x", "{key 30}", "{space}", "{enter}", "0", "{key 255}", "{wait 20}x"}) {
    game::resetTables();
    EXPECT_EQ(turnPages(2, key), EndReason::ScriptEnded) << key;
    // Two presses must end on page 3 exactly. A key that is ignored would leave an earlier page
    // up, and one that counted twice would go past it.
    EXPECT_EQ(test::dumpLines(), pageRows(3)) << key;
  }
}
