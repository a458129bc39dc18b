// The game's tables back to zero between runs in one process, for the tests
// and the soak.
#pragma once

#include <cstring>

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
  std::memset(enemyHexSeen, 0, sizeof enemyHexSeen);
  enemyHexRepeats = 0;
  grade = nullptr;
}

}  // namespace test
