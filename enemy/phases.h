// The battleship's two phases of every turn.
#pragma once

namespace game {

// The first phase of every turn: the battleship's threat survey and its
// steps. Moves enemyCol and enemyRow; its rams change the UnitTable, the
// Board, hqIntact and the Propulsion count, which the turn's checks then read.
void enemyMovePhase();
// The second phase, straight after it: depth charges, guns and missiles;
// ends with the equipment panel, the advance of the damage states and the
// battleship redrawn. Its shots change the UnitTable, the Board and hqIntact;
// the missiles fired come off the Missile count.
void enemyAttackPhase();

}  // namespace game
