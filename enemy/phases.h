// The battleship's two phases of every turn.
#pragma once

namespace game {

// Turn phase 1: the battleship's threat survey and its steps. Moves enemyCol
// and enemyRow; its rams change the UnitTable, the Board, hqIntact and the
// Propulsion count, which the turn's checks then read.
void enemyMovePhase();
// Turn phase 2: depth charges, guns and missiles; ends with the equipment
// panel, the advance of the damage states and the battleship redrawn. Its
// shots change the UnitTable, the Board and hqIntact; the missiles fired come
// off the Missile count.
void enemyAttackPhase();

}  // namespace game
