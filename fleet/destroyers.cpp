// The destroyer move phase and free placement.
#include "fleet/phases.h"
#include "game/state.h"

namespace game {

// Both run the movement command, which is built next; until then they pass.
void destroyerMovePhase() {}

void freePlacement() { typeKey = gameType; }

}  // namespace game
