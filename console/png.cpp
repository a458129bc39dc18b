// PNG files written and read on zlib: the chunks, their CRCs (zlib's crc32)
// and the compressed image data (zlib's deflate and inflate). The writer
// makes 8-bit RGB with a filter chosen per row; the reader takes the
// non-interlaced pictures of 8 bits or fewer per sample of every colour type,
// which covers every PNG this program and its tools write. A build without
// zlib (the web page's) still writes PNG files: their image data stored in
// deflate's uncompressed blocks, with a CRC and an Adler-32 of its own.
#include "console/png.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
#define NORZA_PNG_ZLIB 1
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

namespace {

// Limits that keep row strides within an int and a read's buffer reasonable.
// (The reader's helpers are [[maybe_unused]]: a build without zlib has no reader.)
constexpr int kMaxSide = 1 << 16;
[[maybe_unused]] constexpr std::size_t kMaxPixels = std::size_t{1} << 26;
// A PNG file of the largest picture read, compressed as badly as deflate
// can, is well below this.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBigEndian(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

[[maybe_unused]] std::uint32_t bigEndianAt(std::string_view bytes, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 | static_cast<unsigned char>(bytes[at + 3]);
}

// The CRC-32 of PNG's chunks (and zlib's), bit by bit from a table.
std::uint32_t ownCrc(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t chunkCrc(std::string_view typeAndData) {
#ifdef NORZA_PNG_ZLIB
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
#else
  return ownCrc(typeAndData);
#endif
}

// A zlib stream of deflate's stored blocks: the bytes as they are.
std::string storedStream(const std::string& raw) {
  std::string out = "\x78\x01";  // deflate, 32 KiB window, no dictionary
  constexpr std::size_t kBlock = 65535;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kBlock, raw.size() - at);
    const bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, b << 16 | a);
  return out;
}

void putChunk(std::string& out, const char type[5], std::string_view data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  putBigEndian(out, chunkCrc(std::string_view(out).substr(start)));
}

// The predictor of the Paeth filter.
int paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  if (pb <= pc) return up;
  return upLeft;
}

// What filter type predicts for byte i of a row (bpp bytes a pixel) from the
// bytes left of it in row and above it in prior (zeros for the first row).
int predictionOf(int type, const unsigned char* row, const unsigned char* prior, std::size_t i, std::size_t bpp) {
  const int left = i >= bpp ? row[i - bpp] : 0;
  const int up = prior[i];
  const int upLeft = i >= bpp ? prior[i - bpp] : 0;
  switch (type) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) / 2;
    case 4: return paeth(left, up, upLeft);
    default: return 0;
  }
}

// Filters one row of bytes with filter type.
void filterRow(int type, const unsigned char* row, const unsigned char* prior, std::size_t n, std::size_t bpp,
               unsigned char* out) {
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<unsigned char>(row[i] - predictionOf(type, row, prior, i, bpp));
  }
}

// Undoes filterRow in place: the bytes left of i are already undone, as the
// prediction wants them.
[[maybe_unused]] bool unfilterRow(int type, unsigned char* row, const unsigned char* prior, std::size_t n,
                                  std::size_t bpp) {
  if (type < 0 || type > 4) return false;
  for (std::size_t i = 0; i < n; ++i) {
    row[i] = static_cast<unsigned char>(row[i] + predictionOf(type, row, prior, i, bpp));
  }
  return true;
}

// The sum of the filtered bytes taken as signed: the usual guess at which
// filter compresses a row best.
std::uint64_t filteredCost(const unsigned char* filtered, std::size_t n) {
  std::uint64_t cost = 0;
  for (std::size_t i = 0; i < n; ++i)
    cost += static_cast<std::uint64_t>(std::abs(static_cast<signed char>(filtered[i])));
  return cost;
}

#ifdef NORZA_PNG_ZLIB
std::string deflateAll(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot encode PNG: zlib could not compress the picture");
  }
  out.resize(size);
  return out;
}
#else
std::string deflateAll(const std::string& raw) { return storedStream(raw); }
#endif

std::string systemMessage(int error) { return error != 0 ? std::strerror(error) : "I/O error"; }

[[noreturn]] void writeFailed(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("cannot write PNG file " + file.string() + ": " + why);
}

[[noreturn]] void readFailed(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("cannot read PNG file " + file.string() + ": " + why);
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
};

// Samples a pixel of each colour type has.
[[maybe_unused]] int samplesOf(int colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

[[maybe_unused]] bool depthAllowed(int colourType, int depth) {
  switch (colourType) {
    case 0:  // grey and palette indexes come packed
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8;
    default: return false;
  }
}

#ifdef NORZA_PNG_ZLIB
// The pixels of a PNG held in memory; why it cannot be read otherwise.
std::vector<std::uint32_t> decode(std::string_view bytes, int& width, int& height, std::string& problem) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    problem = "not a PNG file";
    return {};
  }
  Header h;
  bool haveHeader = false, ended = false;
  std::vector<std::uint32_t> palette;
  std::string compressed;
  std::size_t at = 8;
  while (!ended) {
    if (bytes.size() - at < 12) {
      problem = "the file ends inside a chunk";
      return {};
    }
    const std::uint32_t length = bigEndianAt(bytes, at);
    if (length > bytes.size() - at - 12) {
      problem = "the file ends inside a chunk";
      return {};
    }
    const std::string_view typeAndData = bytes.substr(at + 4, std::size_t{length} + 4);
    const std::string_view type = typeAndData.substr(0, 4);
    const std::string_view data = typeAndData.substr(4);
    if (chunkCrc(typeAndData) != bigEndianAt(bytes, at + 8 + length)) {
      problem = "a chunk's CRC is wrong";
      return {};
    }
    at += std::size_t{length} + 12;
    if (!haveHeader && type != "IHDR") {
      problem = "the first chunk is not IHDR";
      return {};
    }
    if (type == "IHDR") {
      if (haveHeader || data.size() != 13) {
        problem = "a malformed IHDR chunk";
        return {};
      }
      h.width = bigEndianAt(data, 0);
      h.height = bigEndianAt(data, 4);
      h.depth = static_cast<unsigned char>(data[8]);
      h.colourType = static_cast<unsigned char>(data[9]);
      h.interlace = static_cast<unsigned char>(data[12]);
      haveHeader = true;
      constexpr std::uint32_t side = kMaxSide;
      if (h.width == 0 || h.height == 0 || h.width > side || h.height > side ||
          std::size_t{h.width} * h.height > kMaxPixels) {
        problem = "picture size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is not supported";
        return {};
      }
      if (!depthAllowed(h.colourType, h.depth) || data[10] != 0 || data[11] != 0) {
        problem = "colour type " + std::to_string(h.colourType) + " with " + std::to_string(h.depth) +
                  " bits a sample is not supported";
        return {};
      }
      if (h.interlace != 0) {
        problem = "interlaced pictures are not supported";
        return {};
      }
    } else if (type == "PLTE") {
      if (data.size() % 3 != 0 || data.size() > 256 * 3) {
        problem = "a malformed palette";
        return {};
      }
      palette.clear();
      for (std::size_t i = 0; i < data.size(); i += 3) {
        palette.push_back(std::uint32_t{static_cast<unsigned char>(data[i])} << 16 |
                          std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8 |
                          static_cast<unsigned char>(data[i + 2]));
      }
    } else if (type == "IDAT") {
      compressed.append(data);
    } else if (type == "IEND") {
      ended = true;
    } else if ((type[0] & 0x20) == 0) {
      problem = "an unknown critical chunk";
      return {};
    }
  }
  if (h.colourType == 3 && palette.empty()) {
    problem = "a palette picture without its palette";
    return {};
  }

  const std::size_t bitsPerPixel = static_cast<std::size_t>(samplesOf(h.colourType)) * h.depth;
  const std::size_t rowBytes = (std::size_t{h.width} * bitsPerPixel + 7) / 8;
  const std::size_t bpp = bitsPerPixel < 8 ? 1 : bitsPerPixel / 8;
  std::vector<unsigned char> raw((rowBytes + 1) * h.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  uLong sourceSize = static_cast<uLong>(compressed.size());
  const int inflated =
      uncompress2(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), &sourceSize);
  if (inflated != Z_OK || rawSize != raw.size()) {
    problem = "the image data is damaged or of the wrong size";
    return {};
  }

  std::vector<std::uint32_t> pixels(std::size_t{h.width} * h.height);
  std::vector<unsigned char> prior(rowBytes, 0);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    unsigned char* row = raw.data() + y * (rowBytes + 1);
    if (!unfilterRow(row[0], row + 1, prior.data(), rowBytes, bpp)) {
      problem = "an unknown row filter";
      return {};
    }
    const unsigned char* s = row + 1;
    for (std::uint32_t x = 0; x < h.width; ++x) {
      std::uint32_t p = 0;
      switch (h.colourType) {
        case 2:
        case 6: {
          const unsigned char* px = s + x * bpp;
          p = std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2];
          break;
        }
        case 4: p = std::uint32_t{s[x * 2]} * 0x010101u; break;
        default: {
          // Grey or a palette index, packed from the high bits down.
          const std::size_t bit = std::size_t{x} * h.depth;
          const unsigned value = (s[bit / 8] >> (8 - h.depth - bit % 8)) & ((1u << h.depth) - 1);
          if (h.colourType == 3) {
            if (value >= palette.size()) {
              problem = "a palette index outside the palette";
              return {};
            }
            p = palette[value];
          } else {
            p = (value * 255 / ((1u << h.depth) - 1)) * 0x010101u;
          }
          break;
        }
      }
      pixels[std::size_t{y} * h.width + x] = p;
    }
    std::memcpy(prior.data(), row + 1, rowBytes);
  }
  width = static_cast<int>(h.width);
  height = static_cast<int>(h.height);
  return pixels;
}
#else
std::vector<std::uint32_t> decode(std::string_view, int&, int&, std::string& problem) {
  problem = "this build reads no PNG files (it has no zlib)";
  return {};
}
#endif

}  // namespace

void writePng(const std::filesystem::path& file, const std::uint32_t* pixels, int width, int height) {
  const std::string bytes = encodePng(pixels, width, height);
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) writeFailed(file, systemMessage(errno));
  errno = 0;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    const std::string why = systemMessage(errno);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    writeFailed(file, why);
  }
}

namespace {

std::string encode(const std::uint32_t* pixels, int width, int height, bool compressed) {
  if (width < 1 || height < 1 || pixels == nullptr) {
    throw std::invalid_argument("PNG: a picture needs at least 1 x 1 pixels");
  }
  if (width > kMaxSide || height > kMaxSide) throw std::invalid_argument("PNG: picture too large");
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> row(rowBytes), prior(rowBytes, 0), trial(rowBytes), best(rowBytes);
  std::string raw;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<unsigned char>(source[x] >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(source[x] >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(source[x]);
    }
    int bestType = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int type = 0; type <= 4; ++type) {
      filterRow(type, row.data(), prior.data(), rowBytes, 3, trial.data());
      const std::uint64_t cost = filteredCost(trial.data(), rowBytes);
      if (cost < bestCost) {
        bestCost = cost;
        bestType = type;
        best.swap(trial);
      }
    }
    raw += static_cast<char>(bestType);
    raw.append(reinterpret_cast<const char*>(best.data()), rowBytes);
    prior.swap(row);
  }

  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  header += '\x08';        // bits a sample
  header += '\x02';        // RGB
  header.append(3, '\0');  // deflate, adaptive filters, no interlace

  std::string png(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", compressed ? deflateAll(raw) : storedStream(raw));
  putChunk(png, "IEND", "");
  return png;
}

}  // namespace

std::string encodePng(const std::uint32_t* pixels, int width, int height) {
  return encode(pixels, width, height, true);
}

std::string encodePngStored(const std::uint32_t* pixels, int width, int height) {
  return encode(pixels, width, height, false);
}

std::uint32_t pngCrc(std::string_view bytes) { return ownCrc(bytes); }

std::vector<std::uint32_t> decodePng(std::string_view bytes, int& width, int& height) {
  std::string problem;
  std::vector<std::uint32_t> pixels = decode(bytes, width, height, problem);
  if (!problem.empty()) throw std::runtime_error("cannot read PNG: " + problem);
  return pixels;
}

std::vector<std::uint32_t> readPng(const std::filesystem::path& file, int& width, int& height) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) readFailed(file, systemMessage(errno));
  std::string bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxFileBytes) readFailed(file, "the file is too large");
  }
  std::string problem;
  std::vector<std::uint32_t> pixels = decode(bytes, width, height, problem);
  if (!problem.empty()) readFailed(file, problem);
  return pixels;
}

}  // namespace console
