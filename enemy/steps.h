// The steps of the player's units and the attack messages, shared by the
// player's phases.
#pragma once

namespace game {

// Takes unit u off its hex: repaints it as sea and drops the occupant digit.
void clearUnitCell(int u);
// Puts unit u on the hex its col and row now hold, spends a move and rams
// the battleship when it stands there. Takes one from the unit's movesLeft,
// which the movement command reads to stop it; a ram sets its defense and
// movesLeft to 0 and takes from the Propulsion count.
void enterUnitCell(int u);
void showAttackStart();
void showAttackHit();
void showAttackFailed();

}  // namespace game
