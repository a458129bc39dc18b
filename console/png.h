// PNG files of the screen: --screenshot writes them, tests and tools read them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Writes a width x height picture of 0x00RRGGBB pixels (row-major, top row
// first) as an 8-bit RGB PNG. Throws std::invalid_argument for a size below
// 1 x 1 or a side above 65536, and std::runtime_error with a one-line message
// when the file cannot be written (a partly written file is removed). For
// tools and tests; the program's own outputs are put in place whole by
// their writer, from encodePng.
void writePng(const std::filesystem::path& file, const std::uint32_t* pixels, int width, int height);

// The same PNG as bytes in memory, for writers that put the file in place
// themselves. Same size rules as writePng; std::runtime_error when zlib fails.
// Without zlib, the image data is stored uncompressed.
std::string encodePng(const std::uint32_t* pixels, int width, int height);

// The same PNG with its image data stored uncompressed (deflate's stored
// blocks): what a build without zlib writes for encodePng.
std::string encodePngStored(const std::uint32_t* pixels, int width, int height);
// The CRC-32 of PNG's chunks as this file computes it without zlib.
std::uint32_t pngCrc(std::string_view bytes);

// Reads a PNG (any colour type of at most 8 bits a sample, not interlaced;
// grey and palette pictures are converted, alpha is dropped) into 0x00RRGGBB
// pixels, row-major, top row first. Throws std::runtime_error with a
// one-line message on failure (always, in a build without zlib).
std::vector<std::uint32_t> readPng(const std::filesystem::path& file, int& width, int& height);
// The same for a PNG held in memory.
std::vector<std::uint32_t> decodePng(std::string_view bytes, int& width, int& height);

}  // namespace console
