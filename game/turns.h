// The turn loop, the end-of-game tests and the result screen.
#pragma once

#include "game/state.h"

namespace game {

// Runs turn after turn until a result; returns once the player has chosen to
// play again and the tables are cleared for the next game (N ends the program).
void turnLoop();

// The end-of-game tests. Returns true when a grade was found, shown and the
// replay chosen; false when the turn goes on with the player move phase.
bool runCombatChecks();

// The result screen and the replay question, for a grade text and its colour.
void showResult(const char* gradeText, TextColor color);

}  // namespace game
