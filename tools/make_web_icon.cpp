// Writes the program's icon as an SVG file, for the web page and the desktop's
// scalable icon: the battleship's pattern as whole-pixel squares, which any
// size of favicon or icon shows crisply.
#include <cstdio>
#include <vector>

#include "game/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_web_icon FILE\n");
    return 2;
  }
  constexpr int kSize = 20;
  const std::vector<std::uint32_t> pixels = game::battleshipIcon(kSize);
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
               "shape-rendering=\"crispEdges\">\n",
               kSize, kSize);
  // One rectangle for each run of equal pixels in a row.
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize;) {
      const std::uint32_t colour = pixels[y * kSize + x] & 0xFFFFFF;
      int end = x + 1;
      while (end < kSize && (pixels[y * kSize + end] & 0xFFFFFF) == colour) ++end;
      std::fprintf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x, y, end - x,
                   static_cast<unsigned>(colour));
      x = end;
    }
  }
  std::fputs("</svg>\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
