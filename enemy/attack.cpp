// The enemy attack phase.
#include "enemy/phases.h"

namespace game {

// The battleship's weapons are built next; until then it holds its fire.
void enemyAttackPhase() {}

}  // namespace game
