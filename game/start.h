// The program's entry, the title, the menu and the game options.
#pragma once

namespace game {

// The game's main routine: game after game until the player answers N.
void programStart();
// Start of every game: new seed, title, menu and options.
void newGameEntry();
// Draws the title (building the sprites on the first pass).
void titleScreen();
// The play / instructions choice; returns false after the instruction pages,
// whose return leads back to the title, true once the options are set.
bool mainMenu();
void askGameOptions();

}  // namespace game
