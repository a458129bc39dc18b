// The icon is the battleship as the title screen builds it: its pattern, the
// first twenty records of the pixel data, in red on cyan.
#include "game/icon.h"

#include <string_view>

#include "game/sprites.h"

namespace game {

std::vector<std::uint32_t> battleshipIcon(int size) {
  constexpr std::uint32_t kSea = 0xFF00FFFF, kFigure = 0xFFFF0000;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, kSea);
  const int block = size / 20;
  const int margin = (size - block * 20) / 2;
  auto data = pixelData();
  for (int y = 0; y < 20; ++y) {
    std::string_view row = data[kPixelDataStart + y].text;
    for (int x = 0; x < 20; ++x) {
      if (row[2 * static_cast<std::size_t>(x)] != '1') continue;
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
          pixels[static_cast<std::size_t>(margin + y * block + dy) * size + margin + x * block + dx] = kFigure;
        }
      }
    }
  }
  return pixels;
}

}  // namespace game
