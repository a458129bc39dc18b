// Writes the program's icon as PNG files of the sizes desktops ask for into a
// folder: <folder>/<size>x<size>/apps/norza95.png, for installing.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "console/png.h"
#include "game/icon.h"

namespace {

constexpr int kPattern = 20;  // the battleship's pattern is 20 x 20

// An icon smaller than the pattern: the 20-pixel icon scaled down, each pixel
// the mean of the pattern pixels it covers, weighted by the area covered.
std::vector<std::uint32_t> scaledDown(int size) {
  const std::vector<std::uint32_t> pattern = game::battleshipIcon(kPattern);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  // Lengths in 1/size of a pattern pixel: pattern pixel i spans
  // [i * size, (i + 1) * size), icon pixel o spans [o * 20, (o + 1) * 20).
  auto overlap = [size](int o, int i) {
    int from = std::max(o * kPattern, i * size), to = std::min((o + 1) * kPattern, (i + 1) * size);
    return std::max(0, to - from);
  };
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      unsigned sum[3] = {0, 0, 0};
      for (int y = 0; y < kPattern; ++y) {
        for (int x = 0; x < kPattern; ++x) {
          auto weight = static_cast<unsigned>(overlap(oy, y) * overlap(ox, x));
          std::uint32_t p = pattern[static_cast<std::size_t>(y) * kPattern + x];
          for (int c = 0; c < 3; ++c) sum[c] += weight * ((p >> (16 - 8 * c)) & 0xFF);
        }
      }
      const unsigned area = kPattern * kPattern;  // the weights of one icon pixel add up to 20 x 20
      std::uint32_t p = 0;
      for (unsigned s : sum) p = (p << 8) | ((s + area / 2) / area);
      pixels[static_cast<std::size_t>(oy) * size + ox] = p;
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons FOLDER\n");
    return 2;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    auto dir = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    std::vector<std::uint32_t> pixels = size < kPattern ? scaledDown(size) : game::battleshipIcon(size);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    console::writePng(dir / "norza95.png", pixels.data(), size, size);
  }
  return 0;
}
