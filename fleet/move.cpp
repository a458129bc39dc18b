// The player move phase.
#include "fleet/phases.h"

namespace game {

// The movement command is built next; until then the fleet holds its hexes.
void playerMovePhase() {}

}  // namespace game
