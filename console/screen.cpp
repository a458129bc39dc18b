// The character screen: 80 x 24 cells over the graphics layer, the colour
// rule, printing with its fit rule, separators, wrapping and scrolling, and
// Shift-JIS double-byte characters with the pending lead byte.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "console/errors.h"
#include "console/font.h"
#include "console/run_state.h"
#include "console/sjis.h"
#include "console/window_state.h"

namespace console {

namespace {

constexpr std::array<std::uint32_t, 16> kTextColors = {0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080,
                                                       0x808000, 0xC0C0C0, 0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                                       0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};

constexpr std::array<std::uint32_t, 16> kGraphicsColors = {0x000000, 0x808080, 0x000080, 0x0000FF, 0x800000, 0xFF0000,
                                                           0x800080, 0xFF00FF, 0x008000, 0x00FF00, 0x008080, 0x00FFFF,
                                                           0x808000, 0xFFFF00, 0xC0C0C0, 0xFFFFFF};

// Colours 8 to 15 print reverse in every mode.
bool isReverse(int color, TextMode mode) { return color >= 8 || isReverseMode(mode); }

std::uint32_t textRgb(int color, TextMode mode) {
  int index = (color % 8) + (isBrightMode(mode) ? 8 : 0);
  return kTextColors[index];
}

// Four pixels as one value, which the compilers keep in a vector register;
// a glyph row of eight pixels is two of them.
typedef std::uint32_t Pixels4 __attribute__((vector_size(16)));

inline Pixels4 loadPixels(const std::uint32_t* at) {
  Pixels4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void storePixels(std::uint32_t* at, Pixels4 v) { std::memcpy(at, &v, sizeof v); }
inline Pixels4 broadcast(std::uint32_t rgb) { return Pixels4{rgb, rgb, rgb, rgb}; }

static_assert(kScreenWidth * kScreenHeight % 4 == 0);

// The whole graphics layer in one colour. Whatever was drawn before on
// either plane is no longer needed: every cell is drawn again from the layer
// (the callers repaint).
void fillLayer(MainWindow& w, std::uint32_t rgb) {
  dropHeldSteps(w);
  drawOrHold(w, FillLayerStep{rgb}, false);
}

// The four pixels of a nibble of a glyph row as masks: all ones where the bit
// is set, bit 3 leftmost.
constexpr std::array<std::array<std::uint32_t, 4>, 16> nibbleMasks() {
  std::array<std::array<std::uint32_t, 4>, 16> masks{};
  for (int bits = 0; bits < 16; ++bits) {
    for (int x = 0; x < 4; ++x) masks[bits][x] = (bits & (0x8 >> x)) ? 0xFFFFFFFFu : 0;
  }
  return masks;
}
alignas(16) constexpr std::array<std::array<std::uint32_t, 4>, 16> kNibbleMasks = nibbleMasks();

// Eight pixels of a glyph row: ink where the bits of the byte are set, base elsewhere.
inline void drawGlyphRow(std::uint32_t* out, std::uint8_t bits, Pixels4 ink, Pixels4 baseLeft, Pixels4 baseRight) {
  Pixels4 left = loadPixels(kNibbleMasks[bits >> 4].data());
  Pixels4 right = loadPixels(kNibbleMasks[bits & 15].data());
  storePixels(out, (ink & left) | (baseLeft & ~left));
  storePixels(out + 4, (ink & right) | (baseRight & ~right));
}

// Restores a block of cells on the screen from the graphics layer.
void restoreCells(MainWindow& w, int column, int row, int count) {
  drawOrHold(w, RestoreCellsStep{column, row, count}, false);
}

// Draws a cell from the graphics layer and its glyph (one cell, or two for a
// double-byte character) by the colour rule: the text cells' pixels are
// restored from the graphics layer, then the glyph goes over them, opaque or
// transparent.
void drawCell(MainWindow& w, int column, int row) {
  const Cell& cell = w.textLayer[row][column];
  int width = 1;
  const std::uint8_t* glyph = nullptr;
  if (cell.byteKind == ByteKind::Lead && column + 1 < kColumns) {
    width = 2;
    glyph = font::fullWidthGlyph(cell.character, w.textLayer[row][column + 1].character);
  } else {
    glyph = font::halfWidthGlyph(cell.character);
  }
  bool reverse = isReverse(cell.color, cell.mode);
  if (!glyph && !reverse) {
    // Nothing drawn over the cell: it shows what lies under it.
    restoreCells(w, column, row, width);
    return;
  }
  std::uint32_t ink = textRgb(cell.color, cell.mode);
  std::uint32_t paper = kGraphicsColors[w.backColorNumber];
  if (reverse) std::swap(ink, paper);
  static constexpr std::uint8_t kBlank[32] = {};
  if (!glyph) glyph = kBlank;
  drawOrHold(w, GlyphStep{glyph, ink, paper, column, row, width, reverse}, false);
}

void clearStale(MainWindow& w, int column, int row) {
  w.staleCells[row][column >> 6] &= ~(std::uint64_t{1} << (column & 63));
}

// The stale bits of cells first..last of a row (of its 80), as its two words.
inline std::array<std::uint64_t, 2> cellBits(int first, int last) {
  if (first > last) return {0, 0};
  using Bits = unsigned __int128;
  const Bits bits = ((Bits{1} << (last - first + 1)) - 1) << first;
  return {static_cast<std::uint64_t>(bits), static_cast<std::uint64_t>(bits >> 64)};
}

// Marks cells whose text changed: their pixels are drawn when the picture is
// next needed, or before graphics are drawn over them.
inline void markStale(MainWindow& w, int column, int row, int count) {
  const auto bits = cellBits(column, std::min(column + count, kColumns) - 1);
  w.staleCells[row][0] |= bits[0];
  w.staleCells[row][1] |= bits[1];
  w.staleRows |= 1u << row;
  w.dirty = true;
}

// Draws a stale cell, with the other half of its double-byte character.
void drawStaleCell(MainWindow& w, int column, int row) {
  const TextRow& text = w.textLayer[row];
  if (text[column].byteKind == ByteKind::Trail) {
    if (column > 0 && text[column - 1].byteKind == ByteKind::Lead) {
      --column;  // drawn with its first byte
    } else {
      // Half of a character whose first half is gone shows the graphics.
      restoreCells(w, column, row, 1);
      clearStale(w, column, row);
      return;
    }
  }
  drawCell(w, column, row);
  clearStale(w, column, row);
  if (text[column].byteKind == ByteKind::Lead && column + 1 < kColumns) clearStale(w, column + 1, row);
}

void updateRowFlag(MainWindow& w, int row) {
  if (w.staleCells[row][0] == 0 && w.staleCells[row][1] == 0) w.staleRows &= ~(1u << row);
}

constexpr std::uint64_t kWholeRowHigh = (std::uint64_t{1} << (kColumns - 64)) - 1;

// Brings a whole stale row up to date: the graphics layer's pixels in one
// copy, then only the cells that draw something over them.
void drawWholeRow(MainWindow& w, int row) {
  restoreCells(w, 0, row, kColumns);
  for (int column = 0; column < kColumns; ++column) {
    const Cell& cell = w.textLayer[row][column];
    bool blank = cell.byteKind == ByteKind::Single && cell.character == ' ';
    if (cell.byteKind != ByteKind::Trail && (!blank || isReverse(cell.color, cell.mode))) drawCell(w, column, row);
  }
  w.staleCells[row] = {0, 0};
  w.staleRows &= ~(1u << row);
}

// A cell about to be overwritten must not leave half a double-byte
// character behind in its neighbour.
inline void breakPairAt(MainWindow& w, int column, int row) {
  Cell& cell = w.textLayer[row][column];
  int partner = -1;
  if (cell.byteKind == ByteKind::Lead && column + 1 < kColumns) partner = column + 1;
  if (cell.byteKind == ByteKind::Trail && column > 0) partner = column - 1;
  if (partner < 0) return;
  Cell& other = w.textLayer[row][partner];
  other.character = ' ';
  other.byteKind = ByteKind::Single;
  markStale(w, partner, row, 1);
}

inline void storeCell(MainWindow& w, int column, int row, std::uint8_t character, ByteKind kind) {
  breakPairAt(w, column, row);
  Cell& cell = w.textLayer[row][column];
  cell.character = character;
  cell.color = static_cast<std::uint8_t>(w.textColorNumber);
  cell.mode = w.textMode;
  cell.byteKind = kind;
}

// A space in the current colour and mode.
Cell blankCell(const MainWindow& w) {
  return Cell{' ', static_cast<std::uint8_t>(w.textColorNumber), w.textMode, ByteKind::Single};
}

void clearRow(MainWindow& w, int row) {
  w.textLayer[row].fill(blankCell(w));
  markStale(w, 0, row, kColumns);
}

// Scrolls the text up one row: the screen's pixels and the text move, the
// graphics layer stays, the last row is cleared. The text region (the rows
// that scroll) is the whole screen: no operation narrows it.
void scrollText(MainWindow& w) {
  // The pixels move: the text over them must be drawn first.
  bringPictureUpToDate(w);
  drawOrHold(w, ScrollStep{}, false);
  for (int row = 0; row + 1 < kRows; ++row) w.textLayer[row] = w.textLayer[row + 1];
  clearRow(w, kRows - 1);
  w.dirty = true;
}

// The cursor to the next row; from the last row, the text scrolls up.
void lineFeed(MainWindow& w) {
  if (w.cursorRow + 1 >= kRows) {
    scrollText(w);
    w.cursorRow = kRows - 1;
  } else {
    ++w.cursorRow;
  }
}

inline void wrapIfAtEnd(MainWindow& w) {
  if (w.cursorColumn >= kColumns) {
    w.cursorColumn = 0;
    lineFeed(w);
  }
}

inline void putSingle(MainWindow& w, std::uint8_t byte) {
  int c = w.cursorColumn, r = w.cursorRow;
  storeCell(w, c, r, byte, ByteKind::Single);
  markStale(w, c, r, 1);
  ++w.cursorColumn;
  wrapIfAtEnd(w);
}

// Cells written in a run along the cursor's row, as storeCell one at a time
// leaves the row: the cells of the run are overwritten in turn, so only a
// double-byte character across either end of the run loses its other half.
void putCells(MainWindow& w, const Cell* cells, int count) {
  const int c = w.cursorColumn, r = w.cursorRow;
  breakPairAt(w, c, r);
  if (count > 1) breakPairAt(w, c + count - 1, r);
  std::copy(cells, cells + count, w.textLayer[r].begin() + c);
  markStale(w, c, r, count);
  w.cursorColumn += count;
  wrapIfAtEnd(w);
}

void putDouble(MainWindow& w, std::uint8_t lead, std::uint8_t trail) {
  if (w.cursorColumn == kColumns - 1) {
    // The character does not fit: a space in the last column, the whole
    // character on the next row.
    putSingle(w, ' ');
  }
  int c = w.cursorColumn, r = w.cursorRow;
  storeCell(w, c, r, lead, ByteKind::Lead);
  storeCell(w, c + 1, r, trail, ByteKind::Trail);
  markStale(w, c, r, 2);
  w.cursorColumn += 2;
  wrapIfAtEnd(w);
}

constexpr bool isLineBreak(std::uint8_t byte) { return byte == '\r' || byte == '\n'; }

// What a byte does in printed text.
enum class ByteRole : std::uint8_t { Single, LineBreak, Lead };
constexpr std::array<ByteRole, 256> kByteRoles = [] {
  std::array<ByteRole, 256> roles{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    roles[b] = isLineBreak(byte) ? ByteRole::LineBreak : sjis::isLeadByte(byte) ? ByteRole::Lead : ByteRole::Single;
  }
  return roles;
}();

// A piece of characters between line breaks: bytes[i] on, up to the next
// line break or the end. Returns where the piece ends.
std::size_t outputPiece(MainWindow& w, std::string_view bytes, std::size_t i) {
  const auto endsPiece = [&](std::size_t k) {
    return k >= bytes.size() || isLineBreak(static_cast<std::uint8_t>(bytes[k]));
  };
  if (w.pendingLeadByte != 0) {
    std::uint8_t lead = w.pendingLeadByte;
    w.pendingLeadByte = 0;
    bool cursorStayed = w.cursorColumn == w.pendingCursorColumn && w.cursorRow == w.pendingCursorRow;
    if (cursorStayed) {
      // The held byte and this first byte make one character, drawn from the
      // kept cell on.
      std::uint8_t trail = static_cast<std::uint8_t>(bytes[i]);
      if (w.pendingColumn < kColumns - 1) {
        w.cursorColumn = w.pendingColumn;
        w.cursorRow = w.pendingRow;
      }
      putDouble(w, lead, trail);
      ++i;
    }
  }
  // The characters go in runs of cells, a row's part at a time (the buffer
  // is kept from piece to piece).
  static std::array<Cell, kColumns> run;
  const Cell paint = blankCell(w);
  while (!endsPiece(i)) {
    const int room = kColumns - w.cursorColumn;
    int n = 0;
    bool leadAtEnd = false;
    while (n < room && i < bytes.size()) {
      auto byte = static_cast<std::uint8_t>(bytes[i]);
      const ByteRole role = kByteRoles[byte];
      if (role == ByteRole::Single) {
        run[n] = paint;
        run[n++].character = byte;
        ++i;
        continue;
      }
      if (role == ByteRole::LineBreak) break;
      if (endsPiece(i + 1)) {
        leadAtEnd = true;
        break;
      }
      if (n == room - 1) {
        // The character does not fit: a space in the last column, the whole
        // character on the next row.
        run[n++] = paint;
        break;
      }
      run[n] = paint;
      run[n].character = byte;
      run[n++].byteKind = ByteKind::Lead;
      run[n] = paint;
      run[n].character = static_cast<std::uint8_t>(bytes[i + 1]);
      run[n++].byteKind = ByteKind::Trail;
      i += 2;
    }
    if (n > 0) putCells(w, run.data(), n);
    if (leadAtEnd) {
      // The piece ends with a lead byte: hold it, keep its cell as a space.
      w.pendingColumn = w.cursorColumn;
      w.pendingRow = w.cursorRow;
      putSingle(w, ' ');
      w.pendingLeadByte = static_cast<std::uint8_t>(bytes[i]);
      w.pendingCursorColumn = w.cursorColumn;
      w.pendingCursorRow = w.cursorRow;
      return i + 1;
    }
  }
  return i;
}

// The text of a number: a sign position, the digits, one trailing space.
std::string numberText(double value, bool trailingSpace) {
  std::string text;
  if (std::isnan(value)) {
    text = "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    char digits[64];
    double magnitude = std::fabs(value);
    if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
      // A whole number's digits, as "%.0f" writes them.
      *std::to_chars(digits, digits + sizeof digits - 1, static_cast<long long>(magnitude)).ptr = '\0';
    } else {
      std::snprintf(digits, sizeof digits, "%.15G", magnitude);
      std::string d = digits;
      if (d.rfind("0.", 0) == 0) d.erase(0, 1);  // no zero before the point
      std::snprintf(digits, sizeof digits, "%s", d.c_str());
    }
    text = (value < 0 ? "-" : " ");
    text += digits;
  }
  if (trailingSpace) text += ' ';
  return text;
}

// Tabs expanded to spaces up to the next multiple of 8 columns, in place.
void expandTabs(std::string& bytes, int startColumn) {
  if (bytes.find('\t') == std::string::npos) return;
  std::string out;
  int column = startColumn;
  for (char ch : bytes) {
    if (ch == '\t') {
      do {
        out += ' ';
        ++column;
      } while (column % 8 != 0);
    } else {
      out += ch;
      column = (ch == '\r' || ch == '\n') ? 0 : column + 1;
    }
  }
  bytes = std::move(out);
}

void applySeparator(MainWindow& w, Separator separator) {
  if (separator == Separator::Newline) {
    outputBytes(w, "\r\n");
  } else if (separator == Separator::Comma) {
    int zone = (w.cursorColumn / 14 + 1) * 14;
    if (zone + 14 <= w.lineWidth) {
      outputBytes(w, std::string(static_cast<std::size_t>(zone - w.cursorColumn), ' '));
    } else {
      outputBytes(w, "\r\n");
    }
  }
}

// ---- print using -------------------------------------------------------------

struct Field {
  std::size_t begin = 0, end = 0;  // the field's place in the format
  int digits = 0;                  // positions before the point
  int decimals = -1;               // positions after it, -1 without a point
  bool leadingPlus = false, trailingPlus = false, trailingMinus = false;
  bool starFill = false, currency = false, commas = false, exponent = false;
};

bool startsField(std::string_view f, std::size_t i) {
  char ch = f[i];
  auto next = [&](std::size_t k) { return i + k < f.size() ? f[i + k] : '\0'; };
  if (ch == '#') return true;
  if (ch == '.' && next(1) == '#') return true;
  if (ch == '+' && (next(1) == '#' || next(1) == '.' || next(1) == '*' || next(1) == '\\')) return true;
  if (ch == '*' && next(1) == '*') return true;
  if (ch == '\\' && next(1) == '\\') return true;
  return false;
}

// Whether a string field ("!", "&" or "\ \") starts here: the wrong kind for a number.
bool startsStringField(std::string_view f, std::size_t i) { return f[i] == '!' || f[i] == '&'; }

Field parseField(std::string_view f, std::size_t i) {
  Field field;
  field.begin = i;
  if (f[i] == '+') {
    field.leadingPlus = true;
    ++i;
  }
  if (i + 1 < f.size() && f[i] == '*' && f[i + 1] == '*') {
    field.starFill = true;
    field.digits += 2;
    i += 2;
    if (i < f.size() && f[i] == '\\') {
      field.currency = true;
      ++field.digits;
      ++i;
    }
  } else if (i + 1 < f.size() && f[i] == '\\' && f[i + 1] == '\\') {
    field.currency = true;
    field.digits += 2;
    i += 2;
  }
  while (i < f.size() && (f[i] == '#' || (f[i] == ',' && field.digits > 0))) {
    if (f[i] == ',') field.commas = true;
    ++field.digits;
    ++i;
  }
  if (i < f.size() && f[i] == '.') {
    field.decimals = 0;
    ++i;
    while (i < f.size() && f[i] == '#') {
      ++field.decimals;
      ++i;
    }
  }
  if (f.substr(i, 4) == "^^^^") {
    field.exponent = true;
    i += 4;
  }
  if (!field.leadingPlus && i < f.size() && (f[i] == '+' || f[i] == '-')) {
    (f[i] == '+' ? field.trailingPlus : field.trailingMinus) = true;
    ++i;
  }
  field.end = i;
  return field;
}

std::string formatField(const Field& field, double value) {
  int decimals = std::max(0, field.decimals);
  bool negative = value < 0;
  double magnitude = std::fabs(value);
  if (!field.exponent) {
    // Rounded to the field's digits, halves away from zero.
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(magnitude * scale) / scale;
    if (std::isfinite(rounded)) magnitude = rounded;
  }
  char buffer[400];
  std::string body;
  if (field.exponent) {
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals + std::max(0, field.digits - 1), magnitude);
    body = buffer;
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    body = buffer;
    if (field.decimals < 0) {
      // no point: the whole number only
    } else if (field.decimals == 0) {
      body += '.';
    }
    if (body.rfind("0.", 0) == 0 && field.digits == 0) body.erase(0, 1);
    if (field.commas) {
      std::size_t point = body.find('.');
      std::string whole = body.substr(0, point);
      std::string rest = point == std::string::npos ? "" : body.substr(point);
      std::string grouped;
      for (std::size_t k = 0; k < whole.size(); ++k) {
        if (k > 0 && (whole.size() - k) % 3 == 0) grouped += ',';
        grouped += whole[k];
      }
      body = grouped + rest;
    }
  }
  std::string sign;
  if (field.leadingPlus)
    sign = negative ? "-" : "+";
  else if (!field.trailingPlus && !field.trailingMinus && negative)
    sign = "-";
  std::string number = sign + (field.currency ? "\\" : "") + body;
  int width = (field.leadingPlus ? 1 : 0) + field.digits + (field.decimals >= 0 ? 1 + field.decimals : 0);
  if (field.exponent) width += 4;
  std::string suffix;
  if (field.trailingPlus) suffix = negative ? "-" : "+";
  if (field.trailingMinus) suffix = negative ? "-" : " ";
  if (static_cast<int>(number.size()) > width) {
    return "%" + numberText(value, false) + suffix;
  }
  std::string padded(static_cast<std::size_t>(width) - number.size(), field.starFill ? '*' : ' ');
  return padded + number + suffix;
}

}  // namespace

std::uint32_t graphicsColor(int number) { return kGraphicsColors[number & 15]; }

// ---- the screen's drawing steps ------------------------------------------------

void draw(MainWindow& w, const FillLayerStep& step) {
  const Pixels4 four = broadcast(step.rgb);
  std::uint32_t* at = w.graphicsLayer.data();
  for (std::size_t i = 0; i < w.graphicsLayer.size(); i += 4) storePixels(at + i, four);
}

void draw(MainWindow& w, const RestoreCellsStep& step) {
  int x0 = step.column * kCellWidth;
  int x1 = std::min(kColumns, step.column + step.count) * kCellWidth;
  for (int y = step.row * kCellHeight; y < (step.row + 1) * kCellHeight; ++y) {
    std::copy(w.graphicsLayer.begin() + y * kScreenWidth + x0, w.graphicsLayer.begin() + y * kScreenWidth + x1,
              w.screenPixels.begin() + y * kScreenWidth + x0);
  }
}

void draw(MainWindow& w, const GlyphStep& step) {
  const std::ptrdiff_t at =
      std::ptrdiff_t{step.row} * kCellHeight * kScreenWidth + std::ptrdiff_t{step.column} * kCellWidth;
  std::uint32_t* out = w.screenPixels.data() + at;
  const std::uint32_t* under = w.graphicsLayer.data() + at;
  const std::uint8_t* glyph = step.glyph;
  const int width = step.width;
  const Pixels4 inkV = broadcast(step.ink);
  if (step.reverse) {
    const Pixels4 paperV = broadcast(step.paper);
    for (int y = 0; y < kCellHeight; ++y, out += kScreenWidth) {
      for (int half = 0; half < width; ++half) {
        drawGlyphRow(out + half * 8, glyph[y * width + half], inkV, paperV, paperV);
      }
    }
  } else {
    for (int y = 0; y < kCellHeight; ++y, out += kScreenWidth, under += kScreenWidth) {
      for (int half = 0; half < width; ++half) {
        const std::uint32_t* from = under + half * 8;
        drawGlyphRow(out + half * 8, glyph[y * width + half], inkV, loadPixels(from), loadPixels(from + 4));
      }
    }
  }
}

void draw(MainWindow& w, const ScrollStep&) {
  auto rowStart = [](int row) { return row * kCellHeight * kScreenWidth; };
  std::copy(w.screenPixels.begin() + rowStart(1), w.screenPixels.begin() + rowStart(kRows),
            w.screenPixels.begin() + rowStart(0));
}

void outputBytes(MainWindow& w, std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\r') {
      w.cursorColumn = 0;
      ++i;
    } else if (bytes[i] == '\n') {
      lineFeed(w);
      ++i;
    } else {
      i = outputPiece(w, bytes, i);
    }
  }
}

void repaint(MainWindow& w) {
  // Every cell is drawn again from the graphics layer, when next needed.
  for (auto& row : w.staleCells) row = {~std::uint64_t{0}, kWholeRowHigh};
  w.staleRows = (1u << kRows) - 1;
  w.dirty = true;
}

void bringCellsUpToDate(MainWindow& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        bool overwritten) {
  if (w.staleRows == 0) return;
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min<std::int64_t>(x1, kScreenWidth - 1);
  y1 = std::min<std::int64_t>(y1, kScreenHeight - 1);
  if (x0 > x1 || y0 > y1) return;
  auto c0 = static_cast<int>(x0 / kCellWidth), c1 = static_cast<int>(x1 / kCellWidth);
  auto r0 = static_cast<int>(y0 / kCellHeight), r1 = static_cast<int>(y1 / kCellHeight);
  // Whether the rectangle holds all of cell (c, r).
  auto inside = [&](int c, int r) {
    return c * kCellWidth >= x0 && c * kCellWidth + kCellWidth - 1 <= x1 && r * kCellHeight >= y0 &&
           r * kCellHeight + kCellHeight - 1 <= y1;
  };
  // The cells of a row that the rectangle holds whole, but for the first and
  // the last: whole with their double-byte partners too.
  const auto whole0 = static_cast<int>((x0 + kCellWidth - 1) / kCellWidth);
  const auto whole1 = static_cast<int>((x1 + 1) / kCellWidth) - 1;
  const auto interior = overwritten ? cellBits(whole0 + 1, whole1 - 1) : std::array<std::uint64_t, 2>{0, 0};
  for (int row = r0; row <= r1; ++row) {
    if (!(w.staleRows & (1u << row))) continue;
    if (row * kCellHeight >= y0 && row * kCellHeight + kCellHeight - 1 <= y1) {
      // Covered with their partners: left as the drawing leaves them, all at once.
      w.staleCells[row][0] &= ~interior[0];
      w.staleCells[row][1] &= ~interior[1];
    }
    for (int column = c0; column <= c1; ++column) {
      // On to the next stale cell (the bits are read again after each cell:
      // drawing one may clear its neighbour's).
      if (const std::uint64_t later = w.staleCells[row][column >> 6] >> (column & 63); later == 0) {
        column = (column | 63);
        continue;
      } else {
        column += std::countr_zero(later);
      }
      if (column > c1) break;
      if (overwritten) {
        // A cell the drawing covers whole would only be drawn to be covered:
        // it is left as the drawing leaves it. A double-byte character
        // counts as covered when both its cells are.
        const TextRow& text = w.textLayer[row];
        int first = column, last = column;
        if (text[column].byteKind == ByteKind::Trail && column > 0 && text[column - 1].byteKind == ByteKind::Lead) {
          first = column - 1;
        }
        if (text[column].byteKind == ByteKind::Lead && column + 1 < kColumns) last = column + 1;
        if (inside(first, row) && inside(last, row)) {
          for (int c = first; c <= last; ++c) clearStale(w, c, row);
          continue;
        }
      }
      drawStaleCell(w, column, row);
    }
    updateRowFlag(w, row);
  }
}

void bringPictureUpToDate(MainWindow& w) {
  for (int row = 0; row < kRows; ++row) {
    if (!(w.staleRows & (1u << row))) continue;
    if (w.staleCells[row][0] == ~std::uint64_t{0} && w.staleCells[row][1] == kWholeRowHigh) {
      drawWholeRow(w, row);
      continue;
    }
    for (int word = 0; word < 2; ++word) {
      while (std::uint64_t bits = w.staleCells[row][word]) {
        drawStaleCell(w, word * 64 + std::countr_zero(bits), row);
      }
    }
    w.staleRows &= ~(1u << row);
  }
}

const Plane& picture(MainWindow& w) {
  bringPictureUpToDate(w);
  drawHeldSteps(w);
  return w.screenPixels;
}

Plane& graphicsPixels(MainWindow& w) {
  drawHeldSteps(w);
  return w.graphicsLayer;
}

void clearScreen(int window, int mode, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::ClearScreen);
  if (mode < 0 || mode > 5) raiseError(5, location(op::ClearScreen, 2));
  // The text region is the whole screen: mode 1 (its rows) clears what mode
  // 4 (all rows) does, and modes 2 and 3 (the rows above and below it) find
  // none to clear.
  switch (mode) {
    case 0:
      w.cursorColumn = 0;
      w.cursorRow = 0;
      for (TextRow& row : w.textLayer) row.fill(blankCell(w));
      fillLayer(w, graphicsColor(w.backColorNumber));
      break;
    case 1:
    case 4:
      w.cursorColumn = 0;
      w.cursorRow = 0;
      for (int row = 0; row < kRows; ++row) clearRow(w, row);
      break;
    case 2:
    case 3: break;
    case 5: fillLayer(w, graphicsColor(w.backColorNumber)); break;
  }
  w.pendingLeadByte = 0;
  repaint(w);
  presentIfDirty(true);
  run().statementCountdown = 0;
}

void setColor(int window, int textColor, Where where) {
  setColor(window, textColor, std::nullopt, std::nullopt, std::nullopt, where);
}

void setColor(int window, std::optional<int> textColor, std::optional<int> backColor,
              std::optional<int> graphicsColorNumber, std::optional<int> textMode, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::SetColor);
  auto colorOk = [](std::optional<int> n) { return !n || (*n >= 0 && *n <= 15); };
  if (!colorOk(textColor)) raiseError(5, location(op::SetColor, 2));
  if (!colorOk(backColor)) raiseError(5, location(op::SetColor, 3));
  if (!colorOk(graphicsColorNumber)) raiseError(5, location(op::SetColor, 4));
  std::optional<TextMode> mode = textMode ? textModeOf(*textMode) : std::nullopt;
  if (textMode && !mode) raiseError(5, location(op::SetColor, 5));
  if (textColor) {
    // Leaving the reverse colours 8 to 15 for 0 to 7 leaves a reverse mode too.
    if (w.textColorNumber >= 8 && *textColor < 8) {
      if (w.textMode == TextMode::ReverseDark) w.textMode = TextMode::NormalDark;
      if (w.textMode == TextMode::ReverseBright) w.textMode = TextMode::NormalBright;
    }
    w.textColorNumber = *textColor;
  }
  if (backColor) {
    // Reverse text already printed keeps the background it was printed with.
    if (*backColor != w.backColorNumber) bringPictureUpToDate(w);
    w.backColorNumber = *backColor;
  }
  if (graphicsColorNumber) w.graphicsColorNumber = *graphicsColorNumber;
  if (mode) w.textMode = *mode;
}

void locate(int window, int column, int row, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::Locate);
  if (column < 0 || column >= kColumns) raiseError(5, location(op::Locate, 2));
  if (row < 0 || row >= kRows) raiseError(5, location(op::Locate, 3));
  w.cursorColumn = column;
  w.cursorRow = row;
}

void locate(int window, int column, int row, int cursorVisible, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::Locate);
  if (column < 0 || column >= kColumns) raiseError(5, location(op::Locate, 2));
  if (row < 0 || row >= kRows) raiseError(5, location(op::Locate, 3));
  if (cursorVisible < 0 || cursorVisible > 1) raiseError(5, location(op::Locate, 4));
  w.cursorColumn = column;
  w.cursorRow = row;
  w.cursorVisible = cursorVisible == 1;
  w.dirty = true;
}

void printText(int window, const PrintItem& item, Separator separator, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::PrintTarget);
  // The bytes of the item, in a buffer kept from print to print.
  static std::string bytes;
  if (item.isNumber()) {
    bytes = numberText(item.number(), true);
  } else {
    sjis::fromUtf8(item.text(), bytes);
    expandTabs(bytes, w.cursorColumn);
  }
  // The fit rule: an item that would run past the line width starts on a new line.
  if (w.cursorColumn > 0 && w.cursorColumn + static_cast<int>(bytes.size()) > w.lineWidth) {
    outputBytes(w, "\r\n");
  }
  outputBytes(w, bytes);
  applySeparator(w, separator);
}

void printUsing(int window, std::string_view format, double value, Separator separator, Where where) {
  statement(where);
  MainWindow& w = targetWindow(window, op::PrintTarget);
  std::string f = sjis::fromUtf8(format);
  std::size_t i = 0;
  std::string out;
  while (i < f.size() && !startsField(f, i)) {
    if (startsStringField(f, i)) raiseError(13, location(op::PrintUsingReal, 1));
    out += f[i++];
  }
  if (i == f.size()) raiseError(5, location(op::PrintUsingStart, 1));
  Field field = parseField(f, i);
  out += formatField(field, value);
  // The literal text after the field, up to the next field or the end.
  i = field.end;
  while (i < f.size() && !startsField(f, i) && !startsStringField(f, i)) out += f[i++];
  outputBytes(w, out);
  applySeparator(w, separator);
}

std::string spaces(int count, Where where) {
  statement(where);
  if (count < 0) raiseError(5, location(op::Spaces, 1));
  return std::string(static_cast<std::size_t>(count), ' ');
}

}  // namespace console
