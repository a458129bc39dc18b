// The player attack phase.
#include "fleet/phases.h"

namespace game {

// The attack commands are built next; until then the fleet holds its fire.
bool playerAttackPhase() { return false; }

}  // namespace game
