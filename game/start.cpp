// Start-up, the title screen with its menu, and the three game options.
#include "game/start.h"

#include <cmath>
#include <cstring>

#include "game/deploy.h"
#include "game/frames.h"
#include "game/instructions.h"
#include "game/map.h"
#include "game/sprites.h"
#include "game/state.h"
#include "game/turns.h"

namespace game {

using namespace console;

namespace {

// The value of a key: a digit gives its digit, every other key 0.
int16_t keyValue(const std::string& key) { return storeInteger(parseNumber(key)); }

// Whether the battleship image has ever been captured in this run.
bool spritesBuilt() { return battleshipImage[0] != 0; }

}  // namespace

void programStart() {
  registerModule(Module{"NORZA95", pixelData()});
  for (;;) {
    newGameEntry();
    generateMap();
    deployForces();
    // Returns when the player has chosen to play again.
    turnLoop();
  }
}

void newGameEntry() {
  hqIntact = 1;
  std::memset(enemyHexSeen, 0, sizeof enemyHexSeen);
  enemyHexRepeats = 0;
  randomize(parseNumber(rightText(timeText(), 2)));
  do {
    titleScreen();
  } while (!mainMenu());
}

void titleScreen() {
  // The first line's colour is set before its cursor is placed.
  static constexpr PageText kTitle[] = {
      {26, 1, kSameColor, "ミニシミュレーションゲーム"},
      {20, 4, TextWhite, "ノルザーグ！  for  WINDOWS 95 以降      Ver. 4.0"},
  };
  clearScreen(0, 0);
  setColor(0, TextYellow);
  printPageTexts(kTitle);
  if (!spritesBuilt()) buildSprites();
}

bool mainMenu() {
  static constexpr PageText kMenu[] = {
      {30, 9, TextGreen, "どちらにしますか ？"},
      {29, 13, TextYellow, "１　ゲームをおこなう"},
      {29, 16, kSameColor, "２　説明を見る"},
      {32, 20, kSameColor, "Hit 1 - 2 Key"},
  };
  fillBox(0, 30, 160, 600, 420, GfxBlack);
  for (int row = 9; row <= 21; ++row) clearText(0, row, 78);
  printPageTexts(kMenu);
  for (;;) {
    int16_t choice = keyValue(waitForKey());
    if (choice == 1) break;
    if (choice == 2) {
      showInstructions();
      return false;
    }
  }
  for (int row = 9; row <= 21; ++row) clearText(29, row, 30);
  askGameOptions();
  return true;
}

void askGameOptions() {
  // The three questions, in the menu's yellow, each with the meaning of its
  // keys under it.
  static constexpr PageText kGameTypeQuestion[] = {
      {16, 10, kSameColor, "ＧＡＭＥ ＴＹＰＥは　？　  Hit  1  -  5  Key"},
      {45, 11, kSameColor, "(簡略) (複雑)"},
  };
  static constexpr PageText kDifficultyQuestion[] = {
      {27, 15, kSameColor, "難易度は　？　  Hit  1  -  3  Key"},
      {46, 16, kSameColor, "(易)   (難)"},
  };
  static constexpr PageText kMessageTimeQuestion[] = {
      {15, 20, kSameColor, "メッセージ表示時間は　？    Hit  0  -  9  Key"},
      {46, 21, kSameColor, "(短)   (長)"},
      {34, 22, kSameColor, "9 では 何かキーを 押すまで停止"},
  };
  printPageTexts(kGameTypeQuestion);
  int16_t k;
  for (;;) {
    k = keyValue(waitForKey());
    if (k == 0) k = 2;
    if (k >= 1 && k <= 9) break;
  }
  if (k > 5) {
    typeKey = k;
    gameType = storeInteger(k - 5);
  } else {
    gameType = k;
  }

  printPageTexts(kDifficultyQuestion);
  int16_t v;
  do {
    v = keyValue(waitForKey());
  } while (v < 1 || v > 5);
  difficulty = storeInteger(v - 1);

  printPageTexts(kMessageTimeQuestion);
  for (;;) {
    std::string key = waitForKey();
    if (key == "0") {
      messageTime = 0;
      break;
    }
    int16_t m = keyValue(key);
    if (m >= 1 && m <= 9) {
      messageTime = m;
      pauseLength = storeInteger(m * 50);
      break;
    }
  }

  double t = gameType;
  completeVictoryThreshold = storeInteger(std::floor(-2 * power(t, 3) + 16 * power(t, 2) - 22 * t + 26));
}

}  // namespace game
