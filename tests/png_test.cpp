/*
 * Checks the console's PNG writer and reader against real files. Each test works in a fresh
 * temporary folder that the fixture makes and removes. Pixels are 0xRRGGBB words in row order;
 * most tests write a picture, read it back and compare pixels and size, and the rest expect an
 * exception.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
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

TEST_F(PngTest, ReadsAnRgbaPictureWithoutItsAlpha) {
  const png_byte rgba[] = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF};
  fs::path file = dir_ / "rgba.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  // The row stride is 8: two pixels of four one-byte channels. libpng returns 0 on failure.
  ASSERT_NE(png_image_write_to_file(&image, file.string().c_str(), 0, rgba, 8, nullptr), 0) << image.message;
  int w = 0, h = 0;
  EXPECT_EQ(console::readPng(file, w, h), (std::vector<std::uint32_t>{0x102030u, 0xA0B0C0u}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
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
