// The battleship's two phases of every turn.
#pragma once

namespace game {

// The first phase of every turn: the battleship's threat survey and its steps.
void enemyMovePhase();
// The second phase, straight after it: depth charges, guns and missiles;
// ends with the equipment panel, the advance of the damage states and the
// battleship redrawn.
void enemyAttackPhase();

}  // namespace game
