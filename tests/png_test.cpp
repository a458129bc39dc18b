#include <gtest/gtest.h>

// libpng, where the machine has it, checks the encoder from outside.
#if __has_include(<png.h>)
#include <png.h>
#define NORZA_HAVE_LIBPNG 1
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/png.h"

namespace fs = std::filesystem;

namespace {

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("norza95-png-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    // create_directory returns false when the folder already exists, so a name clash stops the
    // test instead of sharing files.
    ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
  }
  void TearDown() override {
    // The error_code overload does not throw on a file system error, so a failed cleanup cannot
    // fail a test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// 5 x 3 pixels, all different, with every channel taking low and high values.
std::vector<std::uint32_t> distinctPixels() {
  std::vector<std::uint32_t> p;
  // Red alone differs for each i, which keeps the pixels distinct: i = 0 gives 0x00FF00, i = 14
  // gives 0xEE49E2.
  for (std::uint32_t i = 0; i < 15; ++i)
    p.push_back((i * 0x11u) << 16 | (0xFFu - i * 0x0Du) << 8 | (i * 0x47u & 0xFFu));
  return p;
}

// A picture of the window's size, noise and runs, that no filter or
// compression makes small.
std::vector<std::uint32_t> windowSizedPicture() {
  std::vector<std::uint32_t> pixels(640 * 384);
  std::mt19937 random(11);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 640 < 300 ? 0x00FFFF : random() & 0xFFFFFF;
  return pixels;
}

}  // namespace

TEST_F(PngTest, WrittenPictureReadsBackTheSame) {
  const std::vector<std::uint32_t> pixels = distinctPixels();
  fs::path file = dir_ / "picture.png";
  console::writePng(file, pixels.data(), 5, 3);
  int w = 0, h = 0;
  EXPECT_EQ(console::readPng(file, w, h), pixels);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
}

TEST_F(PngTest, HighByteOfAPixelIsIgnored) {
  const std::uint32_t pixels[] = {0xFF123456u, 0x00ABCDEFu};
  fs::path file = dir_ / "high.png";
  console::writePng(file, pixels, 1, 2);
  int w = 0, h = 0;
  EXPECT_EQ(console::readPng(file, w, h), (std::vector<std::uint32_t>{0x123456u, 0xABCDEFu}));
}

#ifdef NORZA_HAVE_LIBPNG
TEST_F(PngTest, ReadsAnRgbaPictureWithoutItsAlpha) {
  const png_byte rgba[] = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF};
  fs::path file = dir_ / "rgba.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&image, file.string().c_str(), 0, rgba, 8, nullptr), 0) << image.message;
  int w = 0, h = 0;
  EXPECT_EQ(console::readPng(file, w, h), (std::vector<std::uint32_t>{0x102030u, 0xA0B0C0u}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
}

// A picture of the window's size with long runs (as a game screen has) and
// noise (every filter's neighbours differing): libpng decodes our bytes into
// exactly the pixels given.
TEST_F(PngTest, LibpngDecodesTheEncodedPictureExactly) {
  constexpr int kW = 640, kH = 384;
  std::vector<std::uint32_t> pixels(kW * kH);
  std::mt19937 random(7);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint32_t& p = pixels[y * kW + x];
      if (y < 128)
        p = 0x00FFFF;  // the sea
      else if (y < 256)
        p = (x / 8 % 2) ? 0xFF0000 : 0x000000;  // stripes
      else
        p = random() & 0xFFFFFF;  // noise
    }
  }
  const std::string bytes = console::encodePng(pixels.data(), kW, kH);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0) << image.message;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kW));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kH));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(kW * kH * 3);
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), kW * 3, nullptr), 0) << image.message;
  png_image_free(&image);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t got = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    if (got != pixels[i]) ++differing;
  }
  EXPECT_EQ(differing, 0u);
  // Compressed: the runs take next to nothing.
  EXPECT_LT(bytes.size(), pixels.size() * 3 / 2);
}

// Pictures libpng writes in the other colour types and depths, as tools
// and image editors make them, read as their RGB pixels.
TEST_F(PngTest, ReadsEveryColourTypeLibpngWrites) {
  // 3 x 2 pixels: grey values, or indexes into a palette of four colours.
  const std::uint8_t grey[] = {0x00, 0x55, 0xAA, 0xFF, 0x55, 0x00};
  const std::uint32_t greyRgb[] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0x555555, 0x000000};
  const std::uint32_t palette[] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::uint8_t index[] = {0, 1, 2, 3, 2, 1};
  struct Case {
    const char* name;
    int colourType, depth;
  };
  const Case cases[] = {
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8},       {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey+alpha", PNG_COLOR_TYPE_GA, 8},     {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4}, {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir_ / "colour.png";
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, 3, 2, c.depth, c.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const bool paletted = c.colourType == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
      png_color colours[4];
      for (int i = 0; i < 4; ++i) {
        colours[i] = png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                               static_cast<png_byte>(palette[i])};
      }
      png_set_PLTE(png, info, colours, 4);
    }
    png_write_info(png, info);
    if (c.depth < 8) png_set_packing(png);
    for (int y = 0; y < 2; ++y) {
      std::uint8_t row[6];
      for (int x = 0; x < 3; ++x) {
        const std::uint8_t v = paletted ? index[y * 3 + x] : grey[y * 3 + x];
        if (c.colourType == PNG_COLOR_TYPE_GA) {
          row[x * 2] = v;
          row[x * 2 + 1] = 0x80;
        } else {
          // Packed depths take the sample's value range (0..3 for 2 bits).
          row[x] = paletted || c.depth == 8 ? v : static_cast<std::uint8_t>(v >> (8 - c.depth));
        }
      }
      png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);

    int w = 0, h = 0;
    const std::vector<std::uint32_t> got = console::readPng(file, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    std::vector<std::uint32_t> want;
    want.reserve(6);
    for (int i = 0; i < 6; ++i) want.push_back(paletted ? palette[index[i]] : greyRgb[i]);
    EXPECT_EQ(got, want);
  }
}
// libpng reads the stored image data as it reads the compressed.
TEST_F(PngTest, LibpngDecodesTheStoredPictureExactly) {
  const std::vector<std::uint32_t> pixels = windowSizedPicture();
  const std::string bytes = console::encodePngStored(pixels.data(), 640, 384);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(640 * 384 * 3);
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 640 * 3, nullptr), 0) << image.message;
  png_image_free(&image);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t got = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    if (got != pixels[i]) ++differing;
  }
  EXPECT_EQ(differing, 0u);
}
#endif

// What a build without zlib writes: the image data in deflate's stored
// blocks (several, for a picture of the window's size), read back exactly,
// and no larger than the raw rows and the blocks' headers.
TEST_F(PngTest, StoredImageDataReadsBackTheSame) {
  const std::vector<std::uint32_t> pixels = windowSizedPicture();
  const std::string stored = console::encodePngStored(pixels.data(), 640, 384);
  int w = 0, h = 0;
  EXPECT_EQ(console::decodePng(stored, w, h), pixels);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 384);
  const std::size_t raw = (640 * 3 + 1) * 384;
  EXPECT_GE(stored.size(), raw);
  EXPECT_LT(stored.size(), raw + raw / 65535 * 5 + 200);
  // The compressed form of the same picture is smaller.
  EXPECT_LT(console::encodePng(pixels.data(), 640, 384).size(), stored.size());
}

// The CRC of a build without zlib: the check values of CRC-32.
TEST_F(PngTest, TheOwnCrcIsCrc32) {
  struct Case {
    std::string_view bytes;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"IEND", 0xAE426082u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(console::pngCrc(c.bytes), c.crc) << c.bytes;
}

// A damaged file is refused, never read as a picture: each case spoils one
// part of a good file.
TEST_F(PngTest, DamagedBytesAreRefused) {
  const std::vector<std::uint32_t> pixels = distinctPixels();
  const std::string good = console::encodePng(pixels.data(), 5, 3);
  int w = 0, h = 0;
  ASSERT_EQ(console::decodePng(good, w, h), pixels);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badSignature = good;
  badSignature[1] = 'Q';
  std::string badCrc = good;
  badCrc[8 + 4 + 4 + 13] ^= 0x01;  // the header chunk's CRC
  std::string badData = good;
  badData[good.size() - 12 - 6] ^= 0x40;  // a byte of the image data (its CRC then wrong too)
  const Case cases[] = {
      {"signature", badSignature},
      {"header CRC", badCrc},
      {"image data", badData},
      {"cut short", good.substr(0, good.size() - 20)},
      {"no end chunk", good.substr(0, good.size() - 12)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(console::decodePng(c.bytes, w, h), std::runtime_error);
  }
}

TEST_F(PngTest, WritingIntoAMissingDirectoryThrows) {
  const std::uint32_t pixel = 0x123456;
  fs::path file = dir_ / "missing" / "picture.png";
  // Caught by hand, as the message is checked too: it must name the file and stay on one line.
  try {
    console::writePng(file, &pixel, 1, 1);
    ADD_FAILURE() << "wrote " << file;
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(file.string()), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(PngTest, ReadingAMissingOrBrokenFileThrows) {
  int w = 0, h = 0;
  EXPECT_THROW(console::readPng(dir_ / "absent.png", w, h), std::runtime_error);
  fs::path text = dir_ / "text.png";
  // The temporary stream closes at the end of this statement, so the text is written before
  // readPng opens the file.
  std::ofstream(text) << "not a picture";
  EXPECT_THROW(console::readPng(text, w, h), std::runtime_error);
}

TEST_F(PngTest, EmptyPictureIsRefused) {
  const std::uint32_t pixel = 0;
  // The pixel pointer is valid, so only the size can be the reason for refusal.
  EXPECT_THROW(console::writePng(dir_ / "empty.png", &pixel, 0, 1), std::invalid_argument);
  EXPECT_THROW(console::writePng(dir_ / "empty.png", &pixel, 1, -1), std::invalid_argument);
}
