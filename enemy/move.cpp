// The enemy move phase.
#include "enemy/phases.h"

namespace game {

// The battleship's movement rules are built next; until then it holds its hex.
void enemyMovePhase() {}

}  // namespace game
