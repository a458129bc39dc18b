// A headless runtime with the game's tables back at zero and its module
// registered, for tests that call the game's routines on prepared states.
#pragma once

#include <cstring>

#include "console_fixture.h"
#include "game/sprites.h"
#include "game/state.h"

namespace test {

// Every table of the game back to zero, as at program start.
inline void resetGame() {
  using namespace game;
  std::memset(Board, 0, sizeof Board);
  std::memset(UnitTable, 0, sizeof UnitTable);
  std::memset(EnemyEquipment, 0, sizeof EnemyEquipment);
  battleshipImage = {};
  std::memset(hqImages, 0, sizeof hqImages);
  std::memset(shipImages, 0, sizeof shipImages);
  scratchImage = {};
  gameType = typeKey = difficulty = messageTime = pauseLength = completeVictoryThreshold = 0;
  hqIntact = enemyCol = enemyRow = enemyAfloat = fleetStrength = unitCount = 0;
  openingDone = mainGunsSeen = 0;
  redoMode = holdPending = destroyerPhase = redoWaitPolls = redoWaitTicks = targetKey = 0;
  enemyMovesLeft = rammingTries = shotsLeft = shotStrength = firedThisPass = smallSubsPass = 0;
  std::memset(ThreatSurvey, 0, sizeof ThreatSurvey);
  grade = nullptr;
}

class GameTest : public ConsoleTest {
 protected:
  void SetUp() override {
    resetGame();
    begin("");
  }
  // A fresh runtime with this script and the game's module registered.
  void begin(const std::string& script, int clock = 10 * 3600 + 7) {
    start(script, clock);
    console::registerModule(console::Module{"NORZA95", game::pixelData()});
  }
};

}  // namespace test
