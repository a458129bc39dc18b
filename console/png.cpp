/*
 * Converts between arrays of 32-bit pixels and PNG data through libpng's simplified API. Writing
 * packs the pixels into RGB bytes and encodes them in memory, and only then is a file opened, so a
 * refused size or a failed encoding leaves an existing file as it was. Reading checks the size in
 * the header before it allocates buffers, then decodes to RGBA and repacks. Failures leave as
 * exceptions, with the libpng state released during unwinding.
 */
#include "console/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace console {

namespace {

// Limits that keep row strides within an int and a read's buffer reasonable.
constexpr int kMaxSide = 1 << 16;
// Checked on reading only: 65536 x 1024 is exactly 2^26 pixels and passes, 65536 x 1025 does not.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;

// libpng's simplified API keeps its own state behind image.opaque; this frees
// it on every way out. (Its errors never longjmp past us: the simplified
// calls catch them internally and return 0 with image.message set.)
struct ImageGuard {
  // Zeroed, so that freeing is harmless even when no libpng call was made.
  png_image image{};
  ImageGuard() { image.version = PNG_IMAGE_VERSION; }
  ~ImageGuard() { png_image_free(&image); }
  ImageGuard(const ImageGuard&) = delete;
  ImageGuard& operator=(const ImageGuard&) = delete;
};

std::string libpngMessage(const png_image& image) {
  const char* m = image.message;
  std::size_t n = strnlen(m, sizeof image.message);
  return n > 0 ? std::string(m, n) : std::string("libpng error");
}

std::string systemMessage(int error) { return error != 0 ? std::strerror(error) : "I/O error"; }

[[noreturn]] void writeFailed(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("cannot write PNG file " + file.string() + ": " + why);
}

[[noreturn]] void readFailed(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("cannot read PNG file " + file.string() + ": " + why);
}

}  // namespace

void writePng(const std::filesystem::path& file, const std::uint32_t* pixels, int width, int height) {
  const std::string bytes = encodePng(pixels, width, height);
  errno = 0;
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  if (out == nullptr) writeFailed(file, systemMessage(errno));
  // Cleared again so that a failure below doesn't report an error left from opening.
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up at the close.
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    // Taken before the removal, which may change errno.
    const std::string why = systemMessage(errno);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    writeFailed(file, why);
  }
}

std::string encodePng(const std::uint32_t* pixels, int width, int height) {
  if (width < 1 || height < 1 || pixels == nullptr) {
    throw std::invalid_argument("PNG: a picture needs at least 1 x 1 pixels");
  }
  if (width > kMaxSide || height > kMaxSide) throw std::invalid_argument("PNG: picture too large");
  // Widened before multiplying: 65536 x 65536 would overflow an int.
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<png_byte> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    // The cast keeps the low 8 bits: 0x00123456 gives 0x12, 0x34, 0x56.
    rgb[i * 3 + 0] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  ImageGuard g;
  g.image.width = static_cast<png_uint_32>(width);
  g.image.height = static_cast<png_uint_32>(height);
  g.image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer given, libpng only reports the size needed; the second call does the writing.
  if (png_image_write_to_memory(&g.image, nullptr, &size, 0, rgb.data(), width * 3, nullptr) == 0) {
    throw std::runtime_error("cannot encode PNG: " + libpngMessage(g.image));
  }
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&g.image, bytes.data(), &size, 0, rgb.data(), width * 3, nullptr) == 0) {
    throw std::runtime_error("cannot encode PNG: " + libpngMessage(g.image));
  }
  // The second call set size to the bytes it really wrote.
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint32_t> readPng(const std::filesystem::path& file, int& width, int& height) {
  ImageGuard g;
  if (png_image_begin_read_from_file(&g.image, file.string().c_str()) == 0) {
    readFailed(file, libpngMessage(g.image));
  }
  constexpr png_uint_32 side = kMaxSide;
  if (g.image.width == 0 || g.image.height == 0 || g.image.width > side || g.image.height > side ||
      std::size_t{g.image.width} * g.image.height > kMaxPixels) {
    readFailed(file, "picture size " + std::to_string(g.image.width) + " x " + std::to_string(g.image.height) +
                         " is not supported");
  }
  // Set between the two read calls, this makes libpng convert whatever the file holds.
  g.image.format = PNG_FORMAT_RGBA;
  std::size_t count = static_cast<std::size_t>(g.image.width) * g.image.height;
  std::vector<png_byte> rgba(count * 4);
  // No background is needed because the format keeps alpha, so transparent pixels aren't blended.
  if (png_image_finish_read(&g.image, nullptr, rgba.data(), static_cast<png_int_32>(g.image.width * 4), nullptr) == 0) {
    readFailed(file, libpngMessage(g.image));
  }
  std::vector<std::uint32_t> pixels(count);
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i] = std::uint32_t{rgba[i * 4]} << 16 | std::uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
  }
  // Set only on success; a throw leaves the caller's values alone.
  width = static_cast<int>(g.image.width);
  height = static_cast<int>(g.image.height);
  return pixels;
}

}  // namespace console
