// The program's entry, the title, the menu and the game options.
#pragma once

namespace game {

// The game's main routine: game after game until the player answers N.
void programStart();
// Start of every game: new seed, title, menu and options. Sets hqIntact to 1
// and clears enemyHexSeen and enemyHexRepeats.
void newGameEntry();
// Draws the title (building the sprites on the first pass).
void titleScreen();
// The play / instructions choice; returns false after the instruction pages,
// whose return leads back to the title, true once the options are set.
bool mainMenu();
// Sets gameType, difficulty, messageTime and completeVictoryThreshold;
// typeKey only for the keys 6 to 9, pauseLength only for a message time of
// 1 to 9.
void askGameOptions();

}  // namespace game
