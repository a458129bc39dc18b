// The eleven instruction pages reached from the main menu: fixed texts at
// fixed positions, on pages 8 and 9 the unit pictures from the SpriteBank and
// the map symbols, and a key press between the pages.
#include "game/instructions.h"

#include <span>

#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

namespace {

// Page 1: the situation.
constexpr PageText kPage1[] = {
    {21, 3, TextYellow, "あなたの役割はある国の艦隊司令官です"},
    {21, 6, TextYellow, "あなたの担当する地区の指令部を破壊するために"},
    {19, 7, TextYellow, "敵国が新しく開発した巨大戦艦が出撃したという"},
    {19, 8, TextYellow, "報告がはいってきました"},
    {21, 11, TextYellow, "あなたは与えられてた艦隊を指揮して、敵戦艦を"},
    {19, 12, TextYellow, "迎撃しなければなりません"},
    {21, 15, TextYellow, "敵戦艦は機雷原も通過できるセラミック装甲を備え"},
    {19, 16, TextYellow, "強力な武器を多数持っています"},
    {21, 19, TextYellow, "あなたははたして指令部を守りきれるでしょうか"},
};

// Page 2: game types, difficulty and how a game is won.
constexpr PageText kPage2[] = {
    {17, 1, TextYellow, "ゲームは指揮下の艦隊の隻数で５つのタイプにわかれています"},
    {15, 2, TextYellow, "ただし隻数が増すと敵戦艦の装備もそれに応じて強力になります"},
    {17, 5, TextYellow, "また難易度の設定値を大きくすると味方艦隊の隻数は変わらずに"},
    {15, 6, TextYellow, "敵戦艦の装備だけがより強力になります"},
    {15, 9, TextWhite, "勝利条件"},
    {17, 11, TextYellow, "指令部を守りきれるかどうかで勝敗が決まります"},
    {17, 13, TextYellow, "敵戦艦は指令部の破壊に成功すると帰っていきますが"},
    {15, 14, TextYellow, "たとえ帰りに敵戦艦を沈めてもあなたの負けとなります"},
    {17, 15, TextYellow, "勝敗の評価は、敵戦艦を沈めることができたかどうかによって"},
    {15, 16, TextYellow, "また味方艦隊の損害の程度により何段階かにわかれています"},
    {17, 18, TextYellow, "指令部には防御力はないので、敵戦艦の持つ武器の射程距離内に"},
    {15, 19, TextYellow, "はいればもちろん破壊されてしまいますが、敵戦艦の武装をすべて"},
    {15, 20, TextYellow, "破壊することに成功しても、敵戦艦の推進機がひとつでも残って"},
    {15, 21, TextYellow, "いれば、敵戦艦は体当たりで指令部を破壊することができます"},
};

// Page 3: the order of the phases; the enemy move phase.
constexpr PageText kPage3[] = {
    {15, 0, TextYellow, "ゲームは次の順序で進行します"},
    {19, 2, TextYellow, "１　敵戦艦移動フェイズ"},
    {19, 4, TextYellow, "２　敵戦艦攻撃フェイズ"},
    {19, 6, TextYellow, "３　味方艦隊移動フェイズ"},
    {19, 8, TextYellow, "４　味方艦隊攻撃フェイズ"},
    {19, 10, TextYellow, "５　駆逐艦移動フェイズ       勝負がつかなければまた１に戻る"},
    {13, 12, TextWhite, "敵戦艦移動フェイズ"},
    {17, 14, TextYellow, "敵戦艦の移動力初期値は３ですが、攻撃で推進機を失うと減少します"},
    {17, 15, TextYellow, "（開始時の１／３以上失うと２に、２／３以上失うと１になります）"},
    {17, 17, TextYellow, "敵戦艦は移動時に体当たりで攻撃を行うことができます"},
    {17, 18, TextYellow, "体当たりを受けた味方の艦船は沈没または損傷状態となりますが"},
    {15, 19, TextYellow, "敵戦艦は１隻への体当たりにつき１つ（巡洋艦の場合は２つ）の"},
    {15, 20, TextYellow, "推進機を失うだけです"},
    {17, 21, TextYellow, "ただし潜水艦への体当たりでは推進機を失うことはありません"},
};

// Page 4: the enemy attack phase; damage.
constexpr PageText kPage4[] = {
    {13, 0, TextWhite, "敵戦艦攻撃フェイズ"},
    {17, 2, TextYellow, "敵戦艦はこのフェイズ開始時に保有しているすべての武器を"},
    {15, 3, TextYellow, "使用することができます"},
    {17, 4, TextYellow, "１つの対艦ミサイルは１ゲームにつき１回だけしか使用できないため"},
    {15, 5, TextYellow, "発射するごとに保有数は減少していきますが、砲や爆雷は味方艦隊の"},
    {15, 6, TextYellow, "攻撃によって破壊されない限り、毎回使用することができます"},
    {17, 8, TextYellow, "攻撃の成功率は敵戦艦が攻撃に使用する武器の持つ攻撃力と"},
    {15, 9, TextYellow, "攻撃対象の艦船または要塞砲の防御力との比によって決まります"},
    {17, 11, TextYellow, "敵戦艦の攻撃が成功すると、攻撃対象の艦船は沈没するか損傷状態に"},
    {15, 12, TextYellow, "なります"},
    {17, 14, TextYellow, "損傷状態になった艦船はその直後の移動および攻撃フェイズには"},
    {15, 15, TextYellow, "行動を行えませんが、次の回には正常状態に修復されます"},
    {17, 16, TextYellow, "損傷状態の艦船が再度の攻撃によりまた損傷の結果となった場合は"},
    {15, 17, TextYellow, "沈没になります"},
    {17, 19, TextYellow, "潜水艦は数隻の艦が戦隊を編成しているという設定ですので"},
    {15, 20, TextYellow, "損傷状態になるかわりに隻数の減少となります"},
    {15, 21, TextYellow, "（攻撃力３と表示された潜水艦は、実際は攻撃力１の艦３隻です）"},
};

// Page 5: the player move phase.
constexpr PageText kPage5[] = {
    {13, 0, TextWhite, "味方艦隊移動フェイズ"},
    {17, 2, TextYellow, "移動はその艦船の移動力の分だけ６方向に可能です"},
    {15, 3, TextYellow, "テンキー部分で対応する方向の数字キーを押して移動させてください"},
    {15, 4, TextYellow, "移動力を残して移動を終了させたい場合には０キーを押してください"},
    {17, 6, TextYellow, "移動の際、陸地はすべて通過できませんし、機雷原は潜水艦以外の"},
    {15, 7, TextYellow, "水上艦は通過できません"},
    {17, 9, TextYellow, "移動対象の艦船は自動的に指定されますが、未移動の艦船が移動の"},
    {15, 10, TextYellow, "障害となる場合には、５キーを押せば順番を後にすることができます"},
    {17, 12, TextYellow, "敵戦艦に体当たりを行って推進機を破壊することも可能です"},
    {15, 13, TextYellow, "その場合体当たりをおこなった艦船は沈没してしまいます"},
    {17, 15, TextYellow, "Ｚキーを押すことにより全艦船の移動を終了させることができます"},
    {17, 17, TextYellow, "Ｚキーを押した場合を除いて、全艦船に移動の指示を出し終えた時に"},
    {15, 18, TextYellow, "やりなおしますかと質問されます"},
    {17, 19, TextYellow, "ここで一定時間内にＹキーを押せば、そのフェイズの最初から再び"},
    {15, 20, TextYellow, "移動をやりなおすことができます"},
    {15, 21, TextYellow, "（その時間はゲーム開始時に決めたメッセージ表示時間に比例します）"},
};

// Page 6: the player attack phase; concentrated fire.
constexpr PageText kPage6[] = {
    {13, 0, TextWhite, "味方艦隊攻撃フェイズ"},
    {17, 2, TextYellow, "攻撃は敵戦艦の持つ装備（武器および推進機）を対象におこないます"},
    {17, 4, TextYellow, "攻撃の成功率は攻撃する艦船の攻撃力と攻撃対象となる"},
    {15, 5, TextYellow, "敵戦艦の装備の防御力との比によります"},
    {17, 7, TextYellow, "攻撃が成功すれば対象となった装備がひとつ破壊されますが、"},
    {15, 8, TextYellow, "失敗ならそのままで、敵戦艦は損傷状態になることはありません"},
    {17, 9, TextYellow, "ただし推進機への攻撃においては成功率は常に３３％で"},
    {15, 10, TextYellow, "攻撃が成功すると攻撃力と同じ数だけ推進機が破壊されます"},
    {17, 12, TextYellow, "攻撃の成功率を上げるために複数の艦船が共同で攻撃をおこなえます"},
    {15, 13, TextYellow, "共同攻撃の対象がミサイルならば６キー、主砲ならば７キー"},
    {15, 14, TextYellow, "副砲ならば８キー、爆雷ならば９キーを押してください"},
    {15, 15, TextYellow, "（推進機を対象とした共同攻撃はおこなえません）"},
    {17, 16, TextYellow, "次の艦船の番のときに１から４のキーを押せば攻撃が行われます"},
    {15, 17, TextYellow, "さらに攻撃力を集中したい場合は次のときも６から９のキーを"},
    {15, 18, TextYellow, "押してください"},
    {17, 20, TextYellow, "最後の艦船の番が終わっても、まだ６から９のキーが押された"},
    {15, 21, TextYellow, "ままであるときは自動的に攻撃がおこなわれます"},
};

// Page 7: success rates; the destroyer move phase.
constexpr PageText kPage7[] = {
    {17, 0, TextYellow, "敵戦艦が保有するすべての武器および推進機を破壊することに"},
    {15, 1, TextYellow, "成功すれば敵戦艦は沈没します"},
    {19, 3, TextGreen, "攻撃成功率"},
    {21, 5, TextYellow, "攻撃力の合計を防御力で割った値が"},
    {21, 6, TextYellow, "１未満では１６％、１以上２未満では３３％、"},
    {21, 7, TextYellow, "２以上３未満では５０％、３以上４未満では６６％、"},
    {21, 8, TextYellow, "４以上５未満では８３％、５以上では１００％です"},
    {13, 10, TextWhite, "駆逐艦移動フェイズ"},
    {17, 12, TextYellow, "ここでは駆逐艦だけが移動できます"},
    {17, 13, TextYellow, "移動方法等は味方艦隊移動フェイズと同様です"},
    {19, 16, TextCyan, "参考　　　敵戦艦の攻撃成功率"},
    {21, 17, TextYellow, "１未満　　沈没　１６％　　損傷　４２％"},
    {21, 18, TextYellow, "２未満　　沈没　３３％    損傷　３３％"},
    {21, 19, TextYellow, "３未満　　沈没　５０％　　損傷　２５％"},
    {21, 20, TextYellow, "４未満　　沈没　６６％　　損傷　１６％"},
    {21, 21, TextYellow, "５未満　　沈没　８３％　　損傷　　８％"},
};

// Page 8: the units and the map symbols.
constexpr PageText kPage8[] = {
    {13, 4, TextYellow, "巡洋艦"},
    {13, 8, TextYellow, "航空母艦"},
    {13, 12, TextYellow, "駆逐艦"},
    {13, 16, TextYellow, "潜水艦"},
    {13, 20, TextYellow, "要塞砲"},
    {22, 1, TextYellow, "移動力 攻撃力 防御力 射程距離"},
    {24, 4, TextYellow, "３　   ４ 　　３　　 ２"},
    {24, 8, TextYellow, "２　　 ３ 　　２　　 ４"},
    {22, 12, TextYellow, "４＋３　 ２ 　　２　　 ２"},
    {24, 16, TextYellow, "２　 １～３ １～３　 １"},
    {24, 20, TextYellow, "０　　 ６ 　　１　　 ８"},
    {61, 4, TextYellow, "指令部"},
    {61, 8, TextYellow, "敵戦艦"},
    {61, 12, TextYellow, "海"},
    {61, 16, TextYellow, "陸   （通過は不可）"},
    {61, 20, TextYellow, "機雷 （敵戦艦および"},
    {68, 21, TextYellow, "潜水艦のみが"},
    {68, 22, TextYellow, "通過可能）"},
};

// Page 9: what the unit pictures mean.
constexpr PageText kPage9[] = {
    {29, 1, TextYellow, "行動の指示対象となっている艦船"},
    {29, 5, TextYellow, "移動・攻撃等の行動可能な艦船"},
    {29, 9, TextYellow, "移動を保留している艦船"},
    {29, 13, TextYellow, "行動を終了した艦船"},
    {29, 17, TextYellow, "損傷艦 （行動はできません）"},
    {29, 21, TextYellow, "破壊された指令部   （指令部を破壊されると負けです）"},
};

// Page 10: the battleship's armament; the free-placement mode.
constexpr PageText kPage10[] = {
    {9, 0, TextYellow, "敵戦艦の武装"},
    {25, 2, TextYellow, "攻撃力 　防御力 　射程距離　　"},
    {9, 4, TextYellow, "対艦ミサイル      ６　　   ３　　　 ５"},
    {9, 6, TextYellow, "主砲　　　　　　  ４　　   ４　　　 ３"},
    {9, 8, TextYellow, "副砲　　　　　　  ３　　   ３　　　 ２"},
    {9, 10, TextYellow, "爆雷発射機　　　　１　　   １　　　 １　　（潜水艦と指令部のみに有効）"},
    {9, 12, TextYellow, "推進機　　　　　　０　　   １　　　 ０"},
    {15, 16, TextYellow, "隠しコマンド （というほどのものではありませんが）"},
    {19, 18, TextYellow, "最初の ＧＡＭＥ ＴＹＰＥ 選択のところで６から９のキーを押すと"},
    {17, 19, TextYellow, "味方の艦船の初期配置を変えられる特別のモードに入れます"},
    {19, 20, TextYellow, "ただし ＴＹＰＥ ５ ではこのモードを選択できません"},
    {19, 21, TextYellow, "また要塞砲の位置を変えることもできません"},
};

// Page 11: fleet and equipment by game type and difficulty.
constexpr PageText kPage11[] = {
    {27, 0, TextYellow, "味方艦隻数　    　　　　　　　　　敵戦艦装備"},
    {16, 1, TextYellow, "巡洋艦 駆逐艦 空母 潜水艦 要塞砲　ミサイル 主砲 副砲 爆雷 推進機"},
    {0, 3, TextYellow, "TYPE１ 難易度１ 　１　　 ２　　１　　 ４　　０　　　  ０ 　 ０ 　 ２　 ４　 ３０"},
    {13, 4, TextYellow, "２                                       １    １ 　 ４   ６　 ４５"},
    {13, 5, TextYellow, "３                                       ２　　２　  ６　 ８　 ６０"},
    {0, 7, TextYellow, "TYPE２ 難易度１　 ２　   ３　　３　　 ８　　２　　　　２　　１　  ４　 ８　 ４５"},
    {13, 8, TextYellow, "２                                       ４　　２　  ６ １０　 ６０"},
    {13, 9, TextYellow, "３                                       ６    ３    ８ １２   ７５"},
    {0, 11, TextYellow, "TYPE３ 難易度１   ３     ５    ４ 　１２    ４        ６    ２    ６ １２   ６０"},
    {13, 12, TextYellow, "２                                       ９　  ３　  ８ １４   ７５"},
    {13, 13, TextYellow, "３                                     １２    ４  １０ １６   ９０"},
    {0, 15, TextYellow, "TYPE４ 難易度１   ４     ６    ６   １６    ６      １２    ３    ８ １６   ７５"},
    {13, 16, TextYellow, "２                                     １６    ４  １０ １８   ９０"},
    {13, 17, TextYellow, "３                                     ２０    ５  １２ ２０ １０５"},
    {0, 19, TextYellow, "TYPE５ 難易度１   ５     ８    ７   ２０    ８      ２０    ４  １０ ２０   ９０"},
    {13, 20, TextYellow, "２                                     ２５    ５  １２ ２２ １０５"},
    {13, 21, TextYellow, "３                                     ３０    ６  １４ ２４ １２０"},
};

// The pages in the order they are shown.
constexpr std::span<const PageText> kPages[] = {kPage1, kPage2, kPage3, kPage4,  kPage5, kPage6,
                                                kPage7, kPage8, kPage9, kPage10, kPage11};

// Puts a SpriteBank image with its top-left at pixel (x, y), through
// scratchImage as the game draws every picture.
void putPicture(int x, int y, const ImageArray& image) {
  // The assignment copies the picture, so the bank entry stays as it was captured. scratchImage is
  // shared by the whole game and keeps the last picture put through it: after page 8 that is the
  // battleship, after page 9 the destroyed headquarters. Nothing may count on its contents
  // surviving a call.
  scratchImage = image;
  // The size is fixed at 20 by 20, the size of a board picture, so x and y alone decide the place.
  // The caller has to keep the pictures clear of the texts, since nothing is checked here.
  putImage(0, x, y, true, 20, 20, scratchImage);
}

// Page 8: each unit kind beside its name, then the headquarters, the
// battleship, a sea hex, a land hex and a minefield edge beside theirs.
void drawUnitsAndSymbols() {
  // The loop relies on the numbering of UnitKind, Cruiser 0 to Fort 4, which is also the order in
  // which kPage8 lists the names from top to bottom. Renumbering the kinds or reordering the names
  // would put pictures beside the wrong unit. An int counts, because a plain enum has no ++ of its
  // own.
  for (int kind = Cruiser; kind <= Fort; ++kind) {
    // The tops come out at 70, 142, 214, 286 and 358, a step of 72 pixels, while the names stand
    // four text rows apart on rows 4, 8, 12, 16 and 20. A change to one spacing needs the same
    // change to the other.
    putPicture(50, 72 * kind + 70, shipImages[kind][Commanded]);
  }
  // The right-hand column uses the same five heights as the units, written out as numbers: 70 here
  // goes with the name on text row 4. Index 0 is the standing headquarters; the destroyed one is
  // kept for page 9.
  putPicture(450, 70, hqImages[0]);
  putPicture(450, 142, battleshipImage);
  // Sea and land have no image in the SpriteBank, so they are drawn as plain boxes. The corners
  // lie 19 apart, from 450 to 469 and from 214 to 233, which is 20 pixels with both ends counted
  // and so matches the pictures above.
  fillBox(0, 450, 214, 469, 233, GfxSea);
  fillBox(0, 450, 286, 469, 305, GfxLand);
  // The sea has to be painted before the black bar. In the other order this box would cover the
  // bar, and the symbol would look like the plain sea hex two places higher.
  fillBox(0, 450, 358, 469, 377, GfxSea);
  // The bar takes columns 459 and 460, the middle of the box that starts at 450, and stops one
  // pixel short of its top and bottom. An outline only two pixels wide has no inside left to fill,
  // so drawBox is enough here. On the board drawElement gives a vertical minefield the same
  // two-pixel width.
  drawBox(0, 459, 359, 460, 376, GfxBlack);
}

// Page 9: the cruiser in its five colourings, Commanded to Damaged, one under
// the other, then the destroyed headquarters.
void drawUnitVariants() {
  // Here the order of SpriteVariant carries the meaning: Commanded 0, Ready 1, Held 2, Finished 3
  // and Damaged 4 must match the first five texts of kPage9.
  for (int variant = Commanded; variant <= Damaged; ++variant) {
    // The tops are 16, 88, 160, 232 and 304, again 72 pixels for every four text rows; the
    // explanations stand on rows 1, 5, 9, 13 and 17.
    putPicture(140, 72 * variant + 16, shipImages[Cruiser][variant]);
  }
  // This is the sixth place in the same column: 72 * 5 + 16 = 376, beside the text on row 21. It
  // is drawn apart from the loop because it comes from hqImages, not from the cruiser's variants.
  putPicture(140, 376, hqImages[1]);
}

}  // namespace

// Each page is built from nothing: clear, texts, pictures if it has them, prompt, wait. The last
// page is still on the screen at the return, so mainMenu then gives false and newGameEntry draws
// the title again before the menu.
void showInstructions() {
  // Pages count from 1, as in the table names, hence the index page - 1. The 11 must equal the
  // number of entries in kPages: a higher bound would read past the array, and a lower one would
  // drop the last pages. Inserting a page before the ninth also shifts the numbers tested for the
  // pictures.
  for (int page = 1; page <= 11; ++page) {
    clearScreen(0, 0);
    // Every entry in these tables names its own colour and none uses kSameColor, so the prompt's
    // green from the page before does not carry over.
    printPageTexts(kPages[page - 1]);
    // The images must have been captured by now. titleScreen sees to that, as it calls
    // buildSprites when needed and runs before mainMenu can lead here.
    if (page == 8) drawUnitsAndSymbols();
    if (page == 9) drawUnitVariants();
    // Each page's table ends with a yellow text, so the prompt needs its colour set again every
    // time.
    setColor(0, TextGreen);
    // Row 23 is free on every page, the lowest text being on row 22 of page 8. A longer page would
    // run into the prompt.
    locate(0, 32, 23);
    printText(0, "Hit Any Key");
    // The key read is dropped, so any key only moves on by one page, with no way back or out
    // early. A 1 or 2 pressed here does not reach the menu as a choice.
    waitForKey();
  }
}

}  // namespace game
