// Writes the program's icon as PNG files of the usual sizes into a folder:
// <folder>/<size>x<size>/apps/norza95.png, for installing.
#include <cstdio>
#include <filesystem>

#include "console/png.h"
#include "game/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons FOLDER\n");
    return 2;
  }
  for (int size : {32, 48, 64, 128, 256}) {
    auto dir = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    std::vector<std::uint32_t> pixels = game::battleshipIcon(size);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    console::writePng(dir / "norza95.png", pixels.data(), size, size);
  }
  return 0;
}
