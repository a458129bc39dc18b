// Building the sprite images from the pixel patterns.
#pragma once

#include <span>

#include "console/console.h"

namespace game {

// Records of the pixel data where the patterns start.
inline constexpr int kPixelDataStart = 0;
inline constexpr int kWreckDataStart = 140;

// The data list: the eight patterns, row by row.
std::span<const console::DataRecord> pixelData();

// Draws every pattern under the title and captures the SpriteBank from it.
void buildSprites();

// Plots the wreck pattern in red over hex (c, r) (its background is the
// caller's).
void drawWreck(int c, int r);

}  // namespace game
