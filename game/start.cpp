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
  clearScreen(0, 0);
  setColor(0, 6);
  locate(0, 26, 1);
  printText(0, "ミニシミュレーションゲーム");
  locate(0, 20, 4);
  setColor(0, 7);
  printText(0, "ノルザーグ！  for  WINDOWS 95 以降      Ver. 4.0");
  if (!spritesBuilt()) buildSprites();
}

bool mainMenu() {
  fillBox(0, 30, 160, 600, 420, 0);
  for (int row = 9; row <= 21; ++row) {
    locate(0, 0, row);
    printText(0, spaces(78));
  }
  locate(0, 30, 9);
  setColor(0, 4);
  printText(0, "どちらにしますか ？");
  locate(0, 29, 13);
  setColor(0, 6);
  printText(0, "１　ゲームをおこなう");
  locate(0, 29, 16);
  printText(0, "２　説明を見る");
  locate(0, 32, 20);
  printText(0, "Hit 1 - 2 Key");
  for (;;) {
    int16_t choice = keyValue(waitForKey());
    if (choice == 1) break;
    if (choice == 2) {
      showInstructions();
      return false;
    }
  }
  for (int row = 9; row <= 21; ++row) {
    locate(0, 29, row);
    printText(0, spaces(30));
  }
  askGameOptions();
  return true;
}

void askGameOptions() {
  locate(0, 16, 10);
  printText(0, "ＧＡＭＥ ＴＹＰＥは　？　  Hit  1  -  5  Key");
  locate(0, 45, 11);
  printText(0, "(簡略) (複雑)");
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

  locate(0, 27, 15);
  printText(0, "難易度は　？　  Hit  1  -  3  Key");
  locate(0, 46, 16);
  printText(0, "(易)   (難)");
  int16_t v;
  do {
    v = keyValue(waitForKey());
  } while (v < 1 || v > 5);
  difficulty = storeInteger(v - 1);

  locate(0, 15, 20);
  printText(0, "メッセージ表示時間は　？    Hit  0  -  9  Key");
  locate(0, 46, 21);
  printText(0, "(短)   (長)");
  locate(0, 34, 22);
  printText(0, "9 では 何かキーを 押すまで停止");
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
