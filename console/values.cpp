// The value rules the game's formulas rely on (rounding, remainders, powers),
// the two string functions, and the constant data list.
#include <cmath>
#include <cstdlib>

#include "console/errors.h"
#include "console/run_state.h"

namespace console {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest number at the start of text (after the caller skipped spaces):
// digits with an optional point and fraction and an optional exponent, or
// &H / &O integers. Returns the characters used, 0 when none form a number.
std::size_t scanNumber(std::string_view text, double& value, bool& overflow) {
  // Set before any return, so the outputs are defined even when no number is found.
  overflow = false;
  value = 0;
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h' || text[1] == 'O' || text[1] == 'o')) {
    int base = (text[1] == 'H' || text[1] == 'h') ? 16 : 8;
    std::size_t i = 2;
    double v = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      // 99 is above both bases, so any other character ends the digits. &H1F gives 31 with 4
      // characters used; &O18 stops at the 8 and gives 1 with 3 used.
      int d = isDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
      if (d >= base) break;
      // Summed as a double, so a long run of digits grows past 32 bits and is caught below instead
      // of wrapping round.
      v = v * base + d;
    }
    if (i == 2) return 0;
    if (v > 4294967295.0) overflow = true;
    value = v;
    return i;
  }
  std::size_t i = 0;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  std::size_t digits = 0;
  std::uint64_t whole = 0;
  while (i < text.size() && isDigit(text[i])) {
    // This wraps after about 19 digits, but the sum is used only for 15 or fewer.
    whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
    number += text[i++];
    ++digits;
  }
  const bool wholeOnly =
      digits > 0 && digits <= 15 &&
      !(i < text.size() && (text[i] == '.' || text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd'));
  if (wholeOnly) {
    // A whole number of up to 15 digits is exact as a double, as strtod reads it.
    value = static_cast<double>(whole);
    if (number[0] == '-') value = -value;
    return i;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && isDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  }
  // A sign or a point without any digit is no number.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // Looks ahead with j, so that an exponent without digits is not used up: "1E+" gives 1 with
    // one character used. A D becomes the e that strtod knows, so "1D3" is 1000.
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    std::size_t expDigits = 0;
    while (j < text.size() && isDigit(text[j])) {
      exponent += text[j++];
      ++expDigits;
    }
    if (expDigits > 0) {
      number += exponent;
      i = j;
    }
  }
  value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) overflow = true;
  return i;
}

}  // namespace

std::int16_t storeInteger(double value, Where where) {
  double rounded = std::nearbyint(value);
  // Written as a negation so that NaN, which fails every comparison, gets in here too: it raises
  // 5, a value out of range 6. The cast below relies on raiseError not returning.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    run().currentLine = static_cast<std::uint16_t>(where.line());
    raiseError(std::isnan(value) ? 5 : 6, location(op::IntegerStore, 1));
  }
  return static_cast<std::int16_t>(rounded);
}

// Unlike storeInteger, halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int16_t roundArgument(double value, Where where) {
  double rounded = std::round(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    run().currentLine = static_cast<std::uint16_t>(where.line());
    raiseError(std::isnan(value) ? 5 : 6, location(op::Argument16, 1));
  }
  return static_cast<std::int16_t>(rounded);
}

std::int16_t remainderOf(double dividend, double divisor, Where where) {
  // Both operands are rounded before the division, so 7.5 and 2.5 leave 8 % 2 = 0, and a divisor
  // of 0.5 counts as zero.
  std::int16_t a = storeInteger(dividend, where), b = storeInteger(divisor, where);
  if (b == 0) {
    run().currentLine = static_cast<std::uint16_t>(where.line());
    raiseError(11, location(op::IntegerDivision, 1));
  }
  // The sign follows the dividend: -7 and 3 give -1. The operands are promoted to int, so -32768 %
  // -1 does not overflow.
  return static_cast<std::int16_t>(a % b);
}

double power(double x, double y, Where where) {
  // Tested before x, so 0 to the power 0 is 1.
  if (y == 0) return 1;
  if (x == 0) return 0;
  bool wholeY = y == std::floor(y);
  if (x < 0 && !wholeY) {
    run().currentLine = static_cast<std::uint16_t>(where.line());
    raiseError(5, location(op::ArithmeticCheck, 1));
  }
  double result;
  if (wholeY && std::fabs(y) <= 64) {
    // Whole powers by repeated multiplication: exact where the game needs it.
    result = 1;
    // Both ways below work on the size of x alone, and the sign is put back after them. A negative
    // y is inverted at the end: 2 to the -3 is 1 / 8 = 0.125.
    double base = std::fabs(x);
    for (int k = 0; k < static_cast<int>(std::fabs(y)); ++k) result *= base;
    if (y < 0) result = 1 / result;
  } else {
    result = std::exp2(y * std::log2(std::fabs(x)));
  }
  // An odd power of a negative number is negative. fmod also takes a y too large for an int.
  if (x < 0 && wholeY && std::fmod(std::fabs(y), 2) == 1) result = -result;
  if (std::isinf(result)) {
    run().currentLine = static_cast<std::uint16_t>(where.line());
    raiseError(6, location(op::ArithmeticCheck, 2));
  }
  return result;
}

double parseNumber(std::string_view text, Where where) {
  statement(where);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  char first = text[i];
  auto nextIs = [&](auto pred) { return i + 1 < text.size() && pred(text[i + 1]); };
  // The first two characters decide whether there is a number at all: "-.5" is read as -0.5, while
  // "+.5" gives 0.
  bool starts = isDigit(first) || (first == '+' && nextIs(isDigit)) ||
                (first == '-' && nextIs([](char c) { return isDigit(c) || c == '.'; })) ||
                (first == '.' && nextIs(isDigit)) ||
                (first == '&' && nextIs([](char c) { return c == 'H' || c == 'h' || c == 'O' || c == 'o'; }));
  if (!starts) return 0;
  // A space ends the number.
  std::string_view rest = text.substr(i);
  rest = rest.substr(0, rest.find(' '));
  double value;
  bool overflow;
  // The length is ignored, so text after the number does no harm: "12abc" gives 12. Where nothing
  // can be read, as in "&HG", value is already 0.
  scanNumber(rest, value, overflow);
  if (overflow) raiseError(6, location(op::ParseNumber, 1));
  return value;
}

std::string rightText(std::string_view text, int count, Where where) {
  statement(where);
  // Must come before the cast below, where -1 would become a huge count and return the whole text.
  if (count < 0) raiseError(5, location(op::RightText, 1));
  // count is in bytes: 2 of "ABCDE" starts at 5 - 2 = 3 and gives "DE".
  if (static_cast<std::size_t>(count) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(count)));
}

void restoreData(int record, Where where) {
  statement(where);
  Run& r = run();
  std::size_t count = r.module ? r.module->data.size() : 0;
  // A record equal to count, just past the last, is accepted here; the next readData then fails
  // with 4.
  if (record < 0 || static_cast<std::size_t>(record) > count) raiseError(5, location(op::ReadData, 1));
  r.dataSet = true;
  r.dataRecord = static_cast<std::size_t>(record);
  r.dataOffset = 0;
  r.dataAtRecordStart = true;
}

void readData(std::int16_t& target, Where where) {
  statement(where);
  Run& r = run();
  auto fail = [&](int code, int check) {
    // An error in the data is reported at the line of the record being read, or at the current
    // line before any record was entered.
    raiseError(code, location(op::ReadData, check), r.dataLine ? r.dataLine : r.currentLine);
  };
  if (!r.dataSet || !r.module) fail(4, 1);
  std::span<const DataRecord> list = r.module->data;
  auto enterRecord = [&](std::size_t record) {
    // Checked before anything changes, so running out of data leaves the position as it was.
    if (record >= list.size()) fail(4, 2);
    r.dataRecord = record;
    r.dataOffset = 0;
    r.dataAtRecordStart = false;
    r.dataLine = list[record].line;
  };
  if (r.dataAtRecordStart) {
    enterRecord(r.dataRecord);
  } else {
    std::string_view text = list[r.dataRecord].text;
    // Between reads the offset stands on the comma after the last item or at the end of the
    // record. With "1, 2" the first read stops at 1, on the comma; the second steps over it and
    // stops at 4, the end; the third enters the next record.
    if (r.dataOffset < text.size() && text[r.dataOffset] == ',') {
      ++r.dataOffset;
    } else {
      enterRecord(r.dataRecord + 1);
    }
  }
  std::string_view text = list[r.dataRecord].text;
  std::size_t i = r.dataOffset;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string_view item;
  if (i < text.size() && text[i] == '"') {
    std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) close = text.size();
    item = text.substr(i + 1, close - i - 1);
    i = close < text.size() ? close + 1 : close;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] != ',') fail(13, 3);
    // A quoted item is a string, never a number.
    r.dataOffset = i;
    fail(13, 4);
  }
  std::size_t end = text.find(',', i);
  if (end == std::string_view::npos) end = text.size();
  item = text.substr(i, end - i);
  if (item.find('"') != std::string_view::npos) fail(2, 5);
  // A colon with anything after it, even a blank, fails with 2. A colon at the very end gets
  // through and fails with 13 below, as it is no part of a number.
  if (auto colon = item.find(':'); colon != std::string_view::npos && colon + 1 < item.size()) {
    fail(2, 5);
  }
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
  // Reached by two commas in a row, a comma at the end of a record, or an empty record.
  if (item.empty()) fail(13, 6);
  double value;
  bool overflow;
  std::size_t used = scanNumber(item, value, overflow);
  // Stricter than parseNumber: the whole item must be the number, so "12abc" fails.
  if (used != item.size()) fail(13, 6);
  if (overflow) fail(6, 7);
  // Moved before the range check: 40000 fails but counts as read, and target keeps its old value.
  r.dataOffset = end;
  double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) fail(6, 7);
  target = static_cast<std::int16_t>(rounded);
}

}  // namespace console
