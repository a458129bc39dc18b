// The embedded bitmap font of the text screen: 8x16 half-width glyphs and
// 16x16 double-byte glyphs, converted from the Shinonome 16-dot gothic by
// tools/convert_font.py into data/font_data.cpp.
//
// A glyph fills its whole cell: the rows run top to bottom, the baseline is
// row 13 (descenders reach rows 14 and 15).
#pragma once

#include <cstdint>

namespace console::font {

// The glyph of a single-byte code: 16 bytes, one per pixel row, bit 7 the
// leftmost pixel. ASCII 0x20..0x7E and half-width katakana 0xA1..0xDF have
// one; everything else (control codes, 0x7F, 0x80, 0xA0, 0xFD..0xFF, lead
// bytes) gives nullptr.
const std::uint8_t* halfWidthGlyph(std::uint8_t code);

// The glyph of a double-byte Shift-JIS code: 32 bytes, two per pixel row, bit
// 7 of the first byte the leftmost pixel. nullptr when the font has no glyph
// for the code (unassigned JIS X 0208 cells, the NEC and IBM extension rows,
// user-defined codes, bytes that do not form a code).
const std::uint8_t* fullWidthGlyph(std::uint8_t lead, std::uint8_t trail);

}  // namespace console::font
