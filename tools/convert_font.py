#!/usr/bin/env python3
"""Converts the Shinonome 16-dot bitmap fonts into console/data/font_data.cpp.

The console draws its text from an embedded font, so the glyphs are read
once from the X11 PCF files of Debian's xfonts-shinonome and written out as
C++ arrays; the program reads no font file at run time.

    tools/convert_font.py [--fonts DIR] [--out console/data/font_data.cpp]
    tools/convert_font.py --info FILE.pcf.gz     (print a font's properties)

Fonts used (medium upright gothic; picked by their charset properties, as
the file names do not tell: the "a" file is Latin-1, the "r" file JIS X 0201):
    shnm8x16a.pcf.gz  8x16 ISO 8859-1     -> ASCII 0x20..0x7E
    shnm8x16r.pcf.gz  8x16 JIS X 0201     -> half-width katakana 0xA1..0xDF
    shnmk16.pcf.gz    16x16 JIS X 0208    -> double-byte characters

Each glyph is placed into its cell (16 rows) by the font's ascent: the
baseline lies `ascent` rows below the cell top (the font is centred when
ascent + descent is not 16), and the glyph's own ascent and left bearing
put its bitmap relative to the baseline and the origin.
"""

import argparse
import gzip
import os
import struct
import sys

# ---- PCF ---------------------------------------------------------------

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_INK_METRICS = 1 << 4
PCF_BDF_ENCODINGS = 1 << 5
PCF_SWIDTHS = 1 << 6
PCF_GLYPH_NAMES = 1 << 7
PCF_BDF_ACCELERATORS = 1 << 8

PCF_FORMAT_MASK = 0xFFFFFF00
PCF_DEFAULT_FORMAT = 0x00000000
PCF_INKBOUNDS = 0x00000200
PCF_ACCEL_W_INKBOUNDS = 0x00000100
PCF_COMPRESSED_METRICS = 0x00000100

PCF_GLYPH_PAD_MASK = 3
PCF_BYTE_MASK = 1 << 2  # set: most significant byte first
PCF_BIT_MASK = 1 << 3  # set: most significant bit first
PCF_SCAN_UNIT_MASK = 3 << 4

NO_GLYPH = 0xFFFF


class PcfError(Exception):
    pass


class Metrics:
    __slots__ = ("lsb", "rsb", "width", "ascent", "descent")

    def __init__(self, lsb, rsb, width, ascent, descent):
        self.lsb, self.rsb, self.width = lsb, rsb, width
        self.ascent, self.descent = ascent, descent


class Reader:
    """Reads the values of one table in the byte order of its format."""

    def __init__(self, data, offset, fmt):
        self.data = data
        self.pos = offset
        self.order = ">" if fmt & PCF_BYTE_MASK else "<"

    def _unpack(self, code, size):
        if self.pos + size > len(self.data):
            raise PcfError("table runs past the end of the file")
        (value,) = struct.unpack_from(self.order + code, self.data, self.pos)
        self.pos += size
        return value

    def i8(self):
        return self._unpack("b", 1)

    def u8(self):
        return self._unpack("B", 1)

    def i16(self):
        return self._unpack("h", 2)

    def u16(self):
        return self._unpack("H", 2)

    def i32(self):
        return self._unpack("i", 4)

    def raw(self, size):
        if self.pos + size > len(self.data):
            raise PcfError("table runs past the end of the file")
        chunk = self.data[self.pos:self.pos + size]
        self.pos += size
        return chunk


class PcfFont:
    def __init__(self, path):
        self.path = path
        with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x01fcp":
            raise PcfError(f"{path}: not a PCF file")
        (count,) = struct.unpack_from("<i", self.data, 4)
        self.tables = {}
        for i in range(count):
            ttype, fmt, size, offset = struct.unpack_from("<iiii", self.data, 8 + 16 * i)
            self.tables[ttype] = (fmt, size, offset)
        self.properties = self._read_properties()
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.encoding = self._read_encodings()
        self.font_ascent, self.font_descent = self._read_ascent()

    def _table(self, ttype, required=True):
        if ttype not in self.tables:
            if required:
                raise PcfError(f"{self.path}: table {ttype:#x} missing")
            return None
        fmt, _size, offset = self.tables[ttype]
        # Every table repeats its format as a little-endian word at its start.
        (own,) = struct.unpack_from("<i", self.data, offset)
        if own != fmt:
            raise PcfError(f"{self.path}: table {ttype:#x} format mismatch")
        return Reader(self.data, offset + 4, fmt), fmt

    def _read_properties(self):
        r, _fmt = self._table(PCF_PROPERTIES)
        count = r.i32()
        entries = [(r.i32(), r.u8(), r.i32()) for _ in range(count)]
        if count & 3:
            r.raw(4 - (count & 3))
        strings_size = r.i32()
        strings = r.raw(strings_size)

        def text(offset):
            end = strings.index(b"\0", offset)
            return strings[offset:end].decode("latin-1")

        props = {}
        for name, is_string, value in entries:
            props[text(name)] = text(value) if is_string else value
        return props

    @staticmethod
    def _metric(r, compressed):
        if compressed:
            return Metrics(*(r.u8() - 0x80 for _ in range(5)))
        m = Metrics(r.i16(), r.i16(), r.i16(), r.i16(), r.i16())
        r.u16()  # attributes
        return m

    def _read_metrics(self):
        r, fmt = self._table(PCF_METRICS)
        compressed = (fmt & PCF_FORMAT_MASK) == PCF_COMPRESSED_METRICS
        count = r.i16() if compressed else r.i32()
        return [self._metric(r, compressed) for _ in range(count)]

    def _read_bitmaps(self):
        r, fmt = self._table(PCF_BITMAPS)
        count = r.i32()
        offsets = [r.i32() for _ in range(count)]
        sizes = [r.i32() for _ in range(4)]
        pad = 1 << (fmt & PCF_GLYPH_PAD_MASK)
        unit = 1 << ((fmt & PCF_SCAN_UNIT_MASK) >> 4)
        data = bytearray(r.raw(sizes[fmt & PCF_GLYPH_PAD_MASK]))
        msb_bit = bool(fmt & PCF_BIT_MASK)
        msb_byte = bool(fmt & PCF_BYTE_MASK)
        # Bring the data to the one layout read below: leftmost pixel in bit 7,
        # bytes of a row in order. Bits are mirrored when stored least
        # significant first; bytes are swapped within each scan unit when the
        # byte order differs from the bit order.
        if not msb_bit:
            data = bytearray(int(f"{b:08b}"[::-1], 2) for b in data)
        if msb_byte != msb_bit and unit > 1:
            for i in range(0, len(data) - unit + 1, unit):
                data[i:i + unit] = data[i:i + unit][::-1]
        glyphs = []
        if count != len(self.metrics):
            raise PcfError(f"{self.path}: {len(self.metrics)} metrics but {count} bitmaps")
        for i in range(count):
            m = self.metrics[i]
            width = m.rsb - m.lsb
            height = m.ascent + m.descent
            stride = ((width + 7) // 8 + pad - 1) // pad * pad
            start = offsets[i]
            rows = []
            for y in range(height):
                row = data[start + y * stride:start + (y + 1) * stride]
                bits = int.from_bytes(row, "big") if row else 0
                # Pixels as a list of booleans, leftmost first.
                rows.append([bool(bits >> (stride * 8 - 1 - x) & 1) for x in range(width)])
            glyphs.append(rows)
        return glyphs

    def _read_encodings(self):
        r, _fmt = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = (r.i16() for _ in range(5))
        # Glyph numbers, row by row of the first byte; single-byte fonts have
        # one row with first byte 0.
        encoding = {}
        for b1 in range(min1, max1 + 1):
            for b2 in range(min2, max2 + 1):
                index = r.u16()
                if index != NO_GLYPH:
                    code = (b1 << 8) | b2 if (min1 or max1) else b2
                    encoding[code] = index
        return encoding

    def _read_ascent(self):
        found = self._table(PCF_BDF_ACCELERATORS, False) or self._table(PCF_ACCELERATORS, False)
        if found:
            r, _fmt = found
            r.raw(8)  # flags
            return r.i32(), r.i32()
        return self.properties["FONT_ASCENT"], self.properties["FONT_DESCENT"]

    def charset(self):
        return f"{self.properties.get('CHARSET_REGISTRY', '')}-{self.properties.get('CHARSET_ENCODING', '')}"

    def cell(self, code, cell_width, cell_height=16):
        """The glyph of `code` placed into a cell, as rows of booleans, or None."""
        index = self.encoding.get(code)
        if index is None:
            return None
        m = self.metrics[index]
        bitmap = self.bitmaps[index]
        top = (cell_height - self.font_ascent - self.font_descent) // 2
        baseline = top + self.font_ascent
        cell = [[False] * cell_width for _ in range(cell_height)]
        for y, row in enumerate(bitmap):
            cy = baseline - m.ascent + y
            for x, on in enumerate(row):
                cx = m.lsb + x
                if not on:
                    continue
                if not (0 <= cy < cell_height and 0 <= cx < cell_width):
                    raise PcfError(f"{self.path}: glyph {code:#x} does not fit its cell")
                cell[cy][cx] = True
        return cell


# ---- output ------------------------------------------------------------


def cell_bytes(cell):
    out = []
    for row in cell:
        bits = 0
        for on in row:
            bits = bits << 1 | on
        out.extend(bits.to_bytes(len(row) // 8, "big"))
    return out


def hex_lines(values, per_line=16, indent="    "):
    for i in range(0, len(values), per_line):
        yield indent + ", ".join(f"0x{v:02X}" for v in values[i:i + per_line]) + ","


def jis_to_sjis(row, cell):
    """Shift-JIS bytes of JIS X 0208 row/cell (both 1..94)."""
    lead = (row + 1) // 2 + (0x80 if row <= 62 else 0xC0)
    if row % 2:
        trail = cell + 0x3F + (1 if cell >= 64 else 0)
    else:
        trail = cell + 0x9E
    return lead, trail


LICENSE_NOTE = """\
// Shinonome (東雲) bitmap fonts, by Yasuyuki Furukawa and the /efont/ project,
// as shipped in Debian's xfonts-shinonome. Their licence reads:
//   このアーカイブに含まれるすべてのフォントデータ、ドキュメント、スクリプト類は
//   すべて Public Domain で提供されています。
//   (All font data, documents and scripts in this archive are public domain.)
// See console/data/FONT-LICENSE.txt."""

LOOKUPS = """\
namespace console::font {

const std::uint8_t* halfWidthGlyph(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return kHalfWidth[code - 0x20];
  if (code >= 0xA1 && code <= 0xDF) return kHalfWidth[code - 0xA1 + 95];
  return nullptr;
}

const std::uint8_t* fullWidthGlyph(std::uint8_t lead, std::uint8_t trail) {
  int row;  // 0-based JIS row
  if (lead >= 0x81 && lead <= 0x9F) {
    row = (lead - 0x81) * 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    row = (lead - 0xC1) * 2;
  } else {
    return nullptr;
  }
  int cell;  // 0-based JIS cell
  if (trail >= 0x40 && trail <= 0x7E) {
    cell = trail - 0x40;
  } else if (trail >= 0x80 && trail <= 0x9E) {
    cell = trail - 0x41;
  } else if (trail >= 0x9F && trail <= 0xFC) {
    cell = trail - 0x9F;
    ++row;
  } else {
    return nullptr;
  }
  std::uint16_t slot = kFullWidthIndex[row * 94 + cell];
  return slot == 0 ? nullptr : kFullWidth[slot - 1];
}

}  // namespace console::font
"""


def find_font(fonts_dir, prefix, registry, width):
    """The medium upright font of `fonts_dir` named prefix*.pcf.gz whose
    CHARSET_REGISTRY starts with `registry` and whose cells are `width` wide."""
    names = sorted(n for n in os.listdir(fonts_dir) if n.startswith(prefix) and n.endswith(".pcf.gz"))
    for name in names:
        font = PcfFont(os.path.join(fonts_dir, name))
        p = font.properties
        if (str(p.get("CHARSET_REGISTRY", "")).upper().startswith(registry)
                and p.get("WEIGHT_NAME", "").lower() == "medium"
                and p.get("SLANT", "").upper() == "R"
                and p.get("PIXEL_SIZE") == 16
                and p.get("AVERAGE_WIDTH") == width * 10):
            return font
    raise PcfError(f"{fonts_dir}: no {prefix}*.pcf.gz font with charset {registry}")


def generate(fonts_dir):
    ascii_font = find_font(fonts_dir, "shnm8x16", "ISO8859", 8)
    kana_font = find_font(fonts_dir, "shnm8x16", "JISX0201", 8)
    kanji_font = find_font(fonts_dir, "shnmk16", "JISX0208", 16)

    half = []
    for code in list(range(0x20, 0x7F)) + list(range(0xA1, 0xE0)):
        font = ascii_font if code < 0x80 else kana_font
        cell = font.cell(code, 8)
        if cell is None:
            raise PcfError(f"{font.path}: no glyph for {code:#04x}")
        half.append((code, cell_bytes(cell)))

    index = [0] * (94 * 94)
    full = []
    for row in range(1, 95):
        for col in range(1, 95):
            cell = kanji_font.cell(((row + 0x20) << 8) | (col + 0x20), 16)
            if cell is None:
                continue
            full.append((row, col, cell_bytes(cell)))
            index[(row - 1) * 94 + (col - 1)] = len(full)

    out = []
    names = ", ".join(os.path.basename(f.path) for f in (ascii_font, kana_font, kanji_font))
    out.append("// Generated by tools/convert_font.py from the xfonts-shinonome 16-dot fonts")
    out.append(f"// ({names}). Do not edit; run the script again.")
    out.append("//")
    out.append(LICENSE_NOTE)
    out.append("//")
    out.append("// Half-width glyphs: 16 bytes, one per pixel row, bit 7 leftmost.")
    out.append("// Full-width glyphs: 32 bytes, two per pixel row, bit 7 of the first byte")
    out.append("// leftmost. kFullWidthIndex holds, by 0-based JIS X 0208 row * 94 + cell,")
    out.append("// 1 + the glyph's place in kFullWidth, or 0 when the font has none.")
    out.append("#include \"console/font.h\"")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// ASCII 0x20..0x7E, then half-width katakana 0xA1..0xDF.")
    out.append(f"const std::uint8_t kHalfWidth[{len(half)}][16] = {{")
    for code, data in half:
        text = chr(code) if code < 0x80 else bytes([code]).decode("cp932")
        out.append(f"    {{  // {code:02X} '{text}'")
        out.extend(hex_lines(data, indent="        "))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("const std::uint16_t kFullWidthIndex[94 * 94] = {")
    for i in range(0, len(index), 16):
        out.append("    " + ", ".join(str(v) for v in index[i:i + 16]) + ",")
    out.append("};")
    out.append("")
    out.append(f"const std::uint8_t kFullWidth[{len(full)}][32] = {{")
    for row, col, data in full:
        lead, trail = jis_to_sjis(row, col)
        try:
            text = " " + bytes([lead, trail]).decode("cp932")
        except UnicodeDecodeError:
            text = ""
        out.append(f"    {{  // {lead:02X}{trail:02X}{text}")
        out.extend(hex_lines(data, indent="        "))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append(LOOKUPS)
    return "\n".join(out), len(half), len(full)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--fonts", default="/usr/share/fonts/X11/misc")
    parser.add_argument("--out", default=os.path.normpath(
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console", "data", "font_data.cpp")))
    parser.add_argument("--info", metavar="FILE", help="print the properties of one font and exit")
    args = parser.parse_args()
    try:
        if args.info:
            font = PcfFont(args.info)
            for name, value in font.properties.items():
                print(f"{name} = {value}")
            print(f"glyphs = {len(font.metrics)}, ascent = {font.font_ascent}, descent = {font.font_descent}")
            return 0
        text, halves, fulls = generate(args.fonts)
    except (PcfError, OSError, KeyError) as error:
        print(f"convert_font: {error}", file=sys.stderr)
        return 1
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"wrote {args.out}: {halves} half-width, {fulls} full-width glyphs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
