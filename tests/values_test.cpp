// The value rules, the string functions and the data list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

using ValuesTest = ConsoleTest;

TEST_F(ValuesTest, StoreRoundsHalfToEvenArgumentsHalfAwayFromZero) {
  // The two roundings part only on an exact half. 2.5 lies between 2 and 3: it is stored as the
  // even 2 but passed as 3, the neighbour farther from zero. For 3.5 both rules pick 4. 32767.4 is
  // above the 16-bit limit, yet it passes because it rounds back to 32767.
  struct Case {
    double value;
    int stored, argument;
  } cases[] = {{2.5, 2, 3},
               {3.5, 4, 4},
               {-2.5, -2, -3},
               {0.49, 0, 0},
               {-0.5, 0, -1},
               {32767.4, 32767, 32767},
               {-32768, -32768, -32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(storeInteger(c.value), c.stored) << c.value;
    EXPECT_EQ(roundArgument(c.value), c.argument) << c.value;
  }
  EXPECT_EQ(std::floor(-0.1), -1);
  // The remainder takes the sign of the dividend and ignores that of the divisor: -7 is -3 * 2 -
  // 1, and 7 is -2 * -3 + 1.
  EXPECT_EQ(remainderOf(-7, 2), -1);
  EXPECT_EQ(remainderOf(-7, 3), -1);
  EXPECT_EQ(remainderOf(7, -3), 1);
}

TEST_F(ValuesTest, OverflowAndDivisionErrors) {
  // The sum is exactly 32768, one past the largest 16-bit integer, so the error doesn't hang on
  // how a half is rounded.
  EXPECT_EQ(test::endOf([] { storeInteger(32767.5 + 0.5); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 6);
  start("");
  EXPECT_EQ(test::endOf([] { remainderOf(5, 0); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 11);
  start("");
  // A negative base with a fractional exponent has no real result; it must end the run with error
  // 5, not yield a NaN.
  EXPECT_EQ(test::endOf([] { power(-2, 0.5); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
}

TEST_F(ValuesTest, WholePowersAreExact) {
  for (int t = 1; t <= 5; ++t) {
    // EXPECT_EQ allows no tolerance, so a result off in its last bit would fail.
    EXPECT_EQ(power(t, 2), t * t);
    EXPECT_EQ(power(t, 3), t * t * t);
  }
  EXPECT_EQ(power(-2, 3), -8);
  EXPECT_EQ(power(0, 5), 0);
  EXPECT_EQ(power(7, 0), 1);
}

TEST_F(ValuesTest, ParseNumber) {
  // Reading stops at the first character that can't continue the number, so "1 2" gives 1 and
  // "12abc" gives 12. A sign without digits, as in "+x", gives 0. The prefixes select the base:
  // &H1F is 16 + 15, &o17 is 8 + 7.
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"", 0},      {"a", 0},         {" ", 0},      {"7", 7},      {"07", 7},     {"59", 59},
               {"1 2", 1},   {"  -3.5", -3.5}, {"+4", 4},     {"-.5", -0.5}, {".25", 0.25}, {"+x", 0},
               {"&H1F", 31}, {"&o17", 15},     {"1E3", 1000}, {"12abc", 12}, {"Z", 0}};
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
  // Whole numbers, short and long, against the C library's reading of the
  // same digits: the same double, sign and all.
  for (const char* text : {"-0", "0", "+0", "255", "-32768", "999999999999999", "-123456789012345", "1234567890123456",
                           "98765432109876543210", "12E", "12e+", "00000000000000000000042"}) {
    const double value = parseNumber(text);
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(value, expected) << text;
    // -0.0 equals 0.0 under EXPECT_EQ, so only the sign bit shows that "-0" kept its sign.
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
  EXPECT_EQ(test::endOf([] { parseNumber("1e999"); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 6);
}

TEST_F(ValuesTest, RightText) {
  EXPECT_EQ(rightText("10:00:07", 2), "07");
  EXPECT_EQ(rightText("ab", 5), "ab");
  EXPECT_EQ(rightText("ab", 0), "");
  EXPECT_EQ(test::endOf([] { rightText("ab", -1); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
}

namespace {
constexpr DataRecord kData[] = {{100, "1,2, 3"}, {110, "&H10"},      {120, "4,\"x\""}, {130, ""},
                                {140, "5:6"},    {150, "7.5,70000"}, {160, "1x"}};
}

TEST_F(ValuesTest, ReadDataInOrderAcrossRecords) {
  registerModule(Module{"TEST", kData});
  std::int16_t v = 0;
  EXPECT_EQ(test::endOf([&] { readData(v); }), EndReason::RuntimeError);  // never restored
  EXPECT_EQ(run().errorCode, 4);

  start("");
  registerModule(Module{"TEST", kData});
  restoreData(0);
  // The first three reads use up record 100, skipping the blank before its 3; the fourth moves on
  // to record 110 and reads &H10 as 16.
  std::int16_t got[4];
  for (std::int16_t& g : got) readData(g);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[1], 2);
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(got[3], 16);
  restoreData(0);
  readData(v);
  EXPECT_EQ(v, 1);
  restoreData(5);
  readData(v);
  EXPECT_EQ(v, 8);  // 7.5 stored to even
}

TEST_F(ValuesTest, ReadDataErrorsReportTheRecordLine) {
  struct Case {
    // Only the last of the reads is meant to fail. In record 2 the first read takes the 4 and the
    // second meets the quoted string.
    int record, reads, code;
    std::uint16_t line;
  } cases[] = {
      {2, 2, 13, 120},  // a quoted string into an integer
      {3, 1, 13, 130},  // an empty item
      {4, 1, 2, 140},   // ':' followed by more text
      {5, 2, 6, 150},   // out of 16-bit range
      {6, 1, 13, 160},  // not a complete number
  };
  for (const Case& c : cases) {
    start("");
    registerModule(Module{"TEST", kData});
    restoreData(c.record);
    std::int16_t v;
    auto reads = [&] {
      for (int i = 0; i < c.reads; ++i) readData(v);
    };
    EXPECT_EQ(test::endOf(reads), EndReason::RuntimeError) << c.record;
    EXPECT_EQ(run().errorCode, c.code) << c.record;
    EXPECT_EQ(run().errorLine, c.line) << c.record;
  }
}

TEST_F(ValuesTest, ReadingPastTheEndNamesTheLastRecordRead) {
  std::int16_t v;
  constexpr DataRecord kOne[] = {{77, "1"}};
  registerModule(Module{"TEST", kOne});
  restoreData(0);
  readData(v);
  // The only item is used up, so this read finds no record of its own to blame; the line reported
  // stays 77.
  EXPECT_EQ(test::endOf([&] { readData(v); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 4);
  EXPECT_EQ(run().errorLine, 77);
}
