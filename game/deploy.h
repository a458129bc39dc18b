// The initial deployment: forts, ships, the battleship's equipment and its
// starting hex.
#pragma once

namespace game {

void deployForces();

// The last task of deployForces, once the fleet stands and the equipment is
// filled: the battleship's starting hex on the west edge, from the fleet's
// attack strength by row band.
void chooseStartingHex();

}  // namespace game
