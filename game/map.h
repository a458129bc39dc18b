// The random map: generated element by element and drawn as it is decided.
#pragma once

namespace game {

void generateMap();

}  // namespace game
