// The program's entry, the title, the menu and the game options.
#pragma once

namespace game {

// Start of every game: new seed, title, menu and options.
void newGameEntry();
// Draws the title (building the sprites on the first pass).
void titleScreen();
// The play / instructions choice; returns false after the instruction pages,
// whose return leads back to the title, true once the options are set.
bool mainMenu();
void askGameOptions();

}  // namespace game
