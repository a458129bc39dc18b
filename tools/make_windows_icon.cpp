// Writes the program's icon for Windows, drawn from the battleship's
// pattern, as one icon file holding the sizes Windows asks for: the
// resource that dist/windows/norza95.ico keeps in the tree for the Windows
// build (which cannot run a tool of its own while it builds).
//
//   make_windows_icon FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/png.h"
#include "game/icon.h"

namespace {

void putLittle(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

// One image of the icon file: a bottom-up 32-bit bitmap with its (empty)
// transparency mask, or a PNG for the largest size, as Windows reads them.
std::string iconImage(int size) {
  std::vector<std::uint32_t> pixels = game::battleshipIcon(size);
  if (size >= 256) {
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return console::encodePng(pixels.data(), size, size);
  }
  const int maskRow = (size + 31) / 32 * 4;
  std::string out;
  putLittle(out, 40, 4);  // the header's size
  putLittle(out, static_cast<std::uint32_t>(size), 4);
  putLittle(out, static_cast<std::uint32_t>(size * 2), 4);  // the picture and its mask
  putLittle(out, 1, 2);                                     // planes
  putLittle(out, 32, 2);                                    // bits a pixel
  putLittle(out, 0, 4);                                     // no compression
  putLittle(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size), 4);
  out.append(16, '\0');  // resolution and palette: none
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) putLittle(out, pixels[static_cast<std::size_t>(y) * size + x], 4);
  }
  out.append(static_cast<std::size_t>(maskRow) * size, '\0');
  return out;
}

int writeIco(const std::filesystem::path& file) {
  const int sizes[] = {20, 32, 40, 48, 64, 256};
  constexpr int count = static_cast<int>(std::size(sizes));
  std::string header, images;
  putLittle(header, 0, 2);
  putLittle(header, 1, 2);  // an icon
  putLittle(header, count, 2);
  std::uint32_t offset = 6 + 16 * count;
  for (int size : sizes) {
    const std::string image = iconImage(size);
    header += static_cast<char>(size >= 256 ? 0 : size);  // 0 means 256
    header += static_cast<char>(size >= 256 ? 0 : size);
    putLittle(header, 0, 2);  // no palette
    putLittle(header, 1, 2);  // planes
    putLittle(header, 32, 2);
    putLittle(header, static_cast<std::uint32_t>(image.size()), 4);
    putLittle(header, offset, 4);
    offset += static_cast<std::uint32_t>(image.size());
    images += image;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << header << images;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", file.string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_windows_icon FILE\n");
    return 2;
  }
  return writeIco(argv[1]);
}
