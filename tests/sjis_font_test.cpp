// The Shift-JIS conversions and the embedded font.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/font.h"
#include "console/sjis.h"

namespace {

using console::font::fullWidthGlyph;
using console::font::halfWidthGlyph;
using console::sjis::fromUtf8;
using console::sjis::isLeadByte;
using console::sjis::toUtf8;
namespace detail = console::sjis::detail;

std::string bytesOf(std::uint16_t code) {
  std::string s;
  if (code > 0xFF) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

// ---- Shift-JIS ---------------------------------------------------------

TEST(Sjis, LeadBytes) {
  struct Case {
    std::uint8_t byte;
    bool lead;
  };
  for (Case c : {Case{0x40, false}, Case{0x80, false}, Case{0x81, true}, Case{0x9F, true}, Case{0xA0, false},
                 Case{0xB1, false}, Case{0xDF, false}, Case{0xE0, true}, Case{0xFC, true}, Case{0xFD, false}}) {
    EXPECT_EQ(isLeadByte(c.byte), c.lead) << std::hex << int(c.byte);
  }
}

TEST(Sjis, FromUtf8) {
  struct Case {
    std::string_view utf8;
    std::string_view sjis;
  };
  const Case cases[] = {
      {"Turn 12: fire!", "Turn 12: fire!"},  // ASCII as it is
      {"\x1C\x1D\r\t", "\x1C\x1D\r\t"},      // control codes too
      {"～", "\x81\x60"},                    // U+FF5E
      {"〜", "\x81\x60"},                    // U+301C, mapped one way
      {"　", "\x81\x40"},                    // U+3000
      {"ノルザーグ！", "\x83\x6D\x83\x8B\x83\x55\x81\x5B\x83\x4F\x81\x49"},
      {"ｱｲﾟ", "\xB1\xB2\xDF"},  // half-width katakana
      {"∵", "\x81\xE6"},        // also at 0x879A and 0xFA5B: the encoder picks 0x81E6
      {"¢", "\x81\x91"},
      {"é😀A", "??A"},    // characters cp932 does not know
      {"\xFF", "\xFF"},  // not UTF-8: the raw byte
      {"\x80"
       "A",
       "\x80"
       "A"},                     // stray continuation byte
      {"\xE6\x88", "\xE6\x88"},  // cut short at the end
      {"\xE6\x88"
       "A",
       "\xE6\x88"
       "A"},                                     // cut short before another character
      {"\xC0\xAF", "\xC0\xAF"},                  // overlong '/'
      {"\xE0\x80\xAF", "\xE0\x80\xAF"},          // overlong '/' in three bytes
      {"\xED\xA0\x80", "\xED\xA0\x80"},          // a surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
      {"\xFF戦", "\xFF\x90\xED"},                // a raw byte does not spoil what follows
  };
  for (const Case& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.sjis) << c.utf8;

  // A text read again from the same place is converted for what it holds
  // now, at every length (a long one too).
  std::string text;
  for (std::size_t length : {1u, 9u, 300u}) {
    text.reserve(3 * length + 8);
    const char* at = text.data();
    for (const char* character : {"戦", "艦", "A"}) {
      std::string expected;
      text.clear();
      for (std::size_t k = 0; k < length; ++k) {
        text += character;
        expected += fromUtf8(character);
      }
      ASSERT_EQ(text.data(), at);
      EXPECT_EQ(fromUtf8(text), expected) << character << " x " << length;
    }
  }
}

TEST(Sjis, ToUtf8) {
  struct Case {
    std::string_view sjis;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"HP 100\r", "HP 100\r"},
      {"\x83\x6D\x83\x8B\x83\x55\x81\x5B\x83\x4F\x81\x49", "ノルザーグ！"},
      {"\x81\x40\x81\x60", "　～"},
      {"\xB1\xDF", "ｱﾟ"},
      {"\x87\x9A\xFA\x5B", "∵∵"},  // NEC and IBM duplicates decode too
      {"\x81", " "},               // a lead byte at the end
      {"\x90"
       "1",
       " 1"},  // a lead byte before a byte that is no trail byte
      {"\x81\x7F", " \x7F"},
      {"\x85\x40"
       "A",
       "  A"},  // an unmapped code: a space per byte
      {"\x80\xA0\xFD\xFE\xFF", "     "},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf8(c.sjis), c.utf8) << c.utf8;
}

TEST(Sjis, TablesAreSortedForBinarySearch) {
  auto bySjis = [](const detail::CodePair& a, const detail::CodePair& b) { return a.sjis < b.sjis; };
  auto byUnicode = [](const detail::CodePair& a, const detail::CodePair& b) { return a.unicode < b.unicode; };
  EXPECT_TRUE(std::is_sorted(detail::kBySjis, detail::kBySjis + detail::kBySjisSize, bySjis));
  EXPECT_TRUE(std::adjacent_find(detail::kBySjis, detail::kBySjis + detail::kBySjisSize, [](auto& a, auto& b) {
                return a.sjis == b.sjis;
              }) == detail::kBySjis + detail::kBySjisSize);
  EXPECT_TRUE(std::is_sorted(detail::kByUnicode, detail::kByUnicode + detail::kByUnicodeSize, byUnicode));
  EXPECT_TRUE(std::adjacent_find(detail::kByUnicode, detail::kByUnicode + detail::kByUnicodeSize, [](auto& a, auto& b) {
                return a.unicode == b.unicode;
              }) == detail::kByUnicode + detail::kByUnicodeSize);
}

// Every code decodes to one character, which encodes back to the code the
// encoder gives for it (the code itself, but for the duplicates).
TEST(Sjis, EveryCodeRoundTrips) {
  ASSERT_GT(detail::kBySjisSize, 9000u);
  for (std::size_t i = 0; i < detail::kBySjisSize; ++i) {
    const detail::CodePair& p = detail::kBySjis[i];
    const auto* e = std::lower_bound(detail::kByUnicode, detail::kByUnicode + detail::kByUnicodeSize, p.unicode,
                                     [](const detail::CodePair& q, std::uint16_t u) { return q.unicode < u; });
    ASSERT_TRUE(e != detail::kByUnicode + detail::kByUnicodeSize && e->unicode == p.unicode);
    std::string utf8 = toUtf8(bytesOf(p.sjis));
    ASSERT_EQ(utf8.size(), p.unicode < 0x800 ? 2u : 3u) << std::hex << p.sjis;
    ASSERT_EQ(fromUtf8(utf8), bytesOf(e->sjis)) << std::hex << p.sjis;
  }
}

// ---- font --------------------------------------------------------------

int halfPixels(const std::uint8_t* g) {
  int n = 0;
  for (int y = 0; y < 16; ++y) n += std::popcount(g[y]);
  return n;
}

int fullPixels(const std::uint8_t* g) {
  int n = 0;
  for (int i = 0; i < 32; ++i) n += std::popcount(g[i]);
  return n;
}

bool halfPixel(const std::uint8_t* g, int x, int y) { return g[y] & (0x80 >> x); }
bool fullPixel(const std::uint8_t* g, int x, int y) { return g[y * 2 + x / 8] & (0x80 >> (x % 8)); }

// The first and last row with a pixel.
struct Rows {
  int top = -1;
  int bottom = -1;
};

Rows halfRows(const std::uint8_t* g) {
  Rows r;
  for (int y = 0; y < 16; ++y) {
    if (g[y] == 0) continue;
    if (r.top < 0) r.top = y;
    r.bottom = y;
  }
  return r;
}

Rows fullRows(const std::uint8_t* g) {
  Rows r;
  for (int y = 0; y < 16; ++y) {
    if ((g[2 * y] | g[2 * y + 1]) == 0) continue;
    if (r.top < 0) r.top = y;
    r.bottom = y;
  }
  return r;
}

TEST(Font, HalfWidthCoverage) {
  for (int code = 0; code < 256; ++code) {
    auto b = static_cast<std::uint8_t>(code);
    bool printable = (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
    const std::uint8_t* g = halfWidthGlyph(b);
    ASSERT_EQ(g != nullptr, printable) << std::hex << code;
    // Every glyph but the space has ink.
    if (g) {
      EXPECT_EQ(halfPixels(g) == 0, code == ' ') << std::hex << code;
    }
  }
}

TEST(Font, HalfWidthShareABaseline) {
  const Rows a = halfRows(halfWidthGlyph('A'));
  EXPECT_GE(a.top, 1);
  EXPECT_LE(a.bottom, 13);
  EXPECT_GE(a.bottom - a.top, 10);  // capitals fill most of the cell
  for (char c : std::string_view("HMZ019")) EXPECT_EQ(halfRows(halfWidthGlyph(c)).bottom, a.bottom) << c;
  EXPECT_GT(halfRows(halfWidthGlyph('g')).bottom, a.bottom);  // a descender
  EXPECT_GT(halfRows(halfWidthGlyph('y')).bottom, a.bottom);
  // The katakana come from another font file but stand on the same line.
  EXPECT_EQ(halfRows(halfWidthGlyph(0xB1)).bottom, a.bottom);  // ｱ
  EXPECT_EQ(halfRows(halfWidthGlyph(0xC4)).bottom, a.bottom);  // ﾄ
  EXPECT_LT(halfRows(halfWidthGlyph(0xDE)).bottom, 8);         // ﾞ sits high
}

TEST(Font, HalfWidthIsUprightAndNotMirrored) {
  // '/' leans right: its top row's ink lies right of its bottom row's.
  const std::uint8_t* slash = halfWidthGlyph('/');
  const Rows r = halfRows(slash);
  auto firstInk = [&](int y) {
    for (int x = 0; x < 8; ++x)
      if (halfPixel(slash, x, y)) return x;
    return -1;
  };
  EXPECT_GT(firstInk(r.top), firstInk(r.bottom));
  // 'L' has its foot at the bottom and its stem on the left.
  const std::uint8_t* l = halfWidthGlyph('L');
  const Rows lr = halfRows(l);
  EXPECT_GT(std::popcount(l[lr.bottom]), std::popcount(l[lr.top]));
  EXPECT_TRUE(halfPixel(l, 0, lr.top) || halfPixel(l, 1, lr.top));
}

TEST(Font, FullWidthGlyphs) {
  const std::uint8_t* sen = fullWidthGlyph(0x90, 0xED);  // 戦
  ASSERT_NE(sen, nullptr);
  EXPECT_GT(fullPixels(sen), 40);
  // A kanji fills the cell: ink in both halves, from near the top to near the bottom.
  const Rows r = fullRows(sen);
  EXPECT_LE(r.top, 1);
  EXPECT_GE(r.bottom, 14);
  // Box drawing joins across cells: '─' runs the full width, '│' the full height.
  const std::uint8_t* horizontal = fullWidthGlyph(0x84, 0x9F);
  const std::uint8_t* vertical = fullWidthGlyph(0x84, 0xA0);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  bool fullRow = false;
  for (int y = 0; y < 16; ++y) fullRow |= horizontal[2 * y] == 0xFF && horizontal[2 * y + 1] == 0xFF;
  EXPECT_TRUE(fullRow);
  EXPECT_EQ(fullRows(vertical).top, 0);
  EXPECT_EQ(fullRows(vertical).bottom, 15);
  // 'Ａ' stands on the baseline of 'A'; '／' leans right.
  EXPECT_EQ(fullRows(fullWidthGlyph(0x82, 0x60)).bottom, halfRows(halfWidthGlyph('A')).bottom);
  const std::uint8_t* slash = fullWidthGlyph(0x81, 0x5E);
  const Rows sr = fullRows(slash);
  EXPECT_TRUE(fullPixel(slash, 15, sr.top) || fullPixel(slash, 14, sr.top));
  EXPECT_TRUE(fullPixel(slash, 0, sr.bottom) || fullPixel(slash, 1, sr.bottom));
}

TEST(Font, FullWidthMissing) {
  struct Case {
    std::uint8_t lead;
    std::uint8_t trail;
  };
  for (Case c : {Case{0x85, 0x40},     // unassigned JIS row 9
                 Case{0x87, 0x40},     // NEC row 13 symbols
                 Case{0xED, 0x40},     // NEC-selected IBM extensions
                 Case{0xFA, 0x40},     // IBM extensions
                 Case{0xF0, 0x40},     // user-defined
                 Case{0x81, 0x7F},     // no trail byte
                 Case{0x81, 0x3F},     // no trail byte
                 Case{0x81, 0xFD},     // no trail byte
                 Case{0x41, 0x41}}) {  // no lead byte
    EXPECT_EQ(fullWidthGlyph(c.lead, c.trail), nullptr) << std::hex << int(c.lead) << int(c.trail);
  }
}

// Every JIS X 0208 character cp932 maps (rows 1..8 and 16..84) has a glyph,
// and a glyph with ink but for the full-width space.
TEST(Font, EveryJisCharacterHasAGlyph) {
  int checked = 0;
  for (std::size_t i = 0; i < detail::kBySjisSize; ++i) {
    std::uint16_t code = detail::kBySjis[i].sjis;
    int lead = code >> 8;
    if (!((lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0xEA))) continue;
    const std::uint8_t* g = fullWidthGlyph(static_cast<std::uint8_t>(lead), code & 0xFF);
    ASSERT_NE(g, nullptr) << std::hex << code;
    EXPECT_EQ(fullPixels(g) == 0, code == 0x8140) << std::hex << code;
    ++checked;
  }
  EXPECT_EQ(checked, 6879);
}

}  // namespace
