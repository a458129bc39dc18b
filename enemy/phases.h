// The battleship's two phases of every turn.
#pragma once

namespace game {

// Turn phase 1: the battleship's threat survey and its steps.
void enemyMovePhase();
// Turn phase 2: depth charges, guns and missiles; ends with the equipment
// panel, the advance of the damage states and the battleship redrawn.
void enemyAttackPhase();

}  // namespace game
