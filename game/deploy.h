// The initial deployment: forts, ships, the battleship's equipment and its
// starting hex.
#pragma once

namespace game {

void deployForces();

}  // namespace game
