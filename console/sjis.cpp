#include "console/sjis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace console::sjis {

namespace {

using detail::CodePair;

bool isTrailByte(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The code point of the valid UTF-8 sequence starting at s[i] and its length,
// or length 0 when s[i] does not start one (stray continuation, overlong
// form, surrogate, beyond U+10FFFF, cut short).
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

Decoded decodeUtf8(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  std::uint8_t b0 = at(0);
  std::size_t length;
  char32_t cp;
  std::uint8_t low = 0x80;  // the range of the second byte
  std::uint8_t high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {0, 0};
  }
  if (s.size() - i < length) return {0, 0};
  if (at(1) < low || at(1) > high) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuation(at(k))) return {0, 0};
    cp = (cp << 6) | (at(k) & 0x3F);
  }
  return {cp, length};
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // cp932 maps only into the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The Shift-JIS code of a code point, or 0 when cp932 has none.
std::uint16_t lookUp(char32_t cp) {
  if (cp > 0xFFFF) return 0;
  const CodePair* end = detail::kByUnicode + detail::kByUnicodeSize;
  const CodePair* it =
      std::lower_bound(detail::kByUnicode, end, cp, [](const CodePair& p, char32_t c) { return p.unicode < c; });
  return it != end && it->unicode == cp ? it->sjis : 0;
}

// The same, through a small cache of the last code points looked up: the
// game's texts use a few hundred characters over and over.
std::uint16_t encode(char32_t cp) {
  struct Entry {
    char32_t codePoint = 0;  // 0: empty (code points below 0x80 never come here)
    std::uint16_t code = 0;
  };
  static Entry cache[1024];
  Entry& entry = cache[cp & 1023];
  if (entry.codePoint != cp) entry = {cp, lookUp(cp)};
  return entry.code;
}

// The code point of a Shift-JIS code, or 0 when cp932 does not map it.
char32_t decode(std::uint16_t code) {
  const CodePair* end = detail::kBySjis + detail::kBySjisSize;
  const CodePair* it =
      std::lower_bound(detail::kBySjis, end, code, [](const CodePair& p, std::uint16_t c) { return p.sjis < c; });
  return it != end && it->sjis == code ? it->unicode : 0;
}

}  // namespace

namespace {

void convert(std::string_view utf8, std::string& out);

// The texts converted last, by the address they were read from: a program
// prints the same texts again and again. An entry serves only a text with
// the same bytes.
struct Conversion {
  const char* at = nullptr;
  std::string utf8, sjis;
};

}  // namespace

void fromUtf8(std::string_view utf8, std::string& out) {
  constexpr std::size_t kLongestKept = 256;
  if (utf8.size() > kLongestKept) {
    convert(utf8, out);
    return;
  }
  static std::array<Conversion, 256> conversions;
  Conversion& entry = conversions[(reinterpret_cast<std::uintptr_t>(utf8.data()) >> 3) & 255];
  if (entry.at == utf8.data() && entry.utf8 == utf8) {
    out = entry.sjis;
    return;
  }
  convert(utf8, out);
  entry.at = utf8.data();
  entry.utf8 = utf8;
  entry.sjis = out;
}

namespace {

void convert(std::string_view utf8, std::string& out) {
  // Never longer than the UTF-8: every character or byte becomes at most as
  // many bytes as it had.
  out.resize(utf8.size());
  char* to = out.data();
  std::size_t i = 0;
  while (i < utf8.size()) {
    // ASCII is the same in both, eight bytes at a time.
    std::uint64_t eight;
    while (utf8.size() - i >= 8 && (std::memcpy(&eight, utf8.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
      std::memcpy(to, &eight, 8);
      to += 8;
      i += 8;
    }
    if (i == utf8.size()) break;
    auto b = static_cast<std::uint8_t>(utf8[i]);
    if (b < 0x80) {
      *to++ = utf8[i++];
      continue;
    }
    Decoded d = decodeUtf8(utf8, i);
    if (d.length == 0) {
      *to++ = utf8[i++];  // not UTF-8: the raw byte
      continue;
    }
    i += d.length;
    std::uint16_t code = encode(d.codePoint);
    if (code == 0) {
      *to++ = '?';
    } else {
      if (code > 0xFF) *to++ = static_cast<char>(code >> 8);
      *to++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  fromUtf8(utf8, out);
  return out;
}

std::string toUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t i = 0;
  while (i < sjis.size()) {
    auto b = static_cast<std::uint8_t>(sjis[i]);
    if (b < 0x80) {
      out += sjis[i++];
      continue;
    }
    if (isLeadByte(b)) {
      if (i + 1 < sjis.size() && isTrailByte(static_cast<std::uint8_t>(sjis[i + 1]))) {
        char32_t cp = decode(static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(sjis[i + 1])));
        if (cp != 0) {
          appendUtf8(out, cp);
        } else {
          out += "  ";  // an unmapped code, one space per byte
        }
        i += 2;
      } else {
        out += ' ';  // a lead byte on its own
        ++i;
      }
      continue;
    }
    char32_t cp = decode(b);
    if (cp != 0) {
      appendUtf8(out, cp);
    } else {
      out += ' ';
    }
    ++i;
  }
  return out;
}

}  // namespace console::sjis
