// The program's icon, drawn from the battleship's own pixel pattern.
#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The battleship's pattern, red on the sea's cyan, as size x size pixels of
// 0xAARRGGBB (opaque), each pattern pixel a block of size / 20 (size a
// multiple of 20; the rest, if any, is sea).
std::vector<std::uint32_t> battleshipIcon(int size);

}  // namespace game
