// The random map: generated element by element and drawn as it is decided.
#pragma once

namespace game {

// Fills the Board's play area, the headquarters' hex included, and draws it.
void generateMap();

}  // namespace game
