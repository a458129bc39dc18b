// parseNumber over arbitrary text, and the value rules (storeInteger,
// roundArgument, remainderOf, power) over arbitrary doubles: each result is
// in its range and where the rule puts it, or the call ends the program with
// a runtime error.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

#include "console/console.h"
#include "fuzz_support.h"

namespace {

double consumeDouble(FuzzedDataProvider& in) {
  static constexpr double kEdgeValues[] = {0.0,
                                           -0.0,
                                           0.5,
                                           -0.5,
                                           1.5,
                                           -1.5,
                                           2.5,
                                           -2.5,
                                           32767.0,
                                           32767.5,
                                           -32768.0,
                                           -32768.5,
                                           32766.5,
                                           -32767.5,
                                           65536.0,
                                           1e300,
                                           -1e300,
                                           5e-324,
                                           64.0,
                                           65.0,
                                           -64.0,
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()};
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return in.PickValueInArray(kEdgeValues);
    case 1: return in.ConsumeIntegralInRange<int>(-140000, 140000) / 4.0;
    default: {
      std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

// Runs f; nullopt when it ended the program, which must be by a runtime
// error. The first error of a run is reported, with one of the codes the
// caller expects; the program has ended then, and later errors of the same
// run end it without a report. The next input starts a new run.
template <typename F>
auto attempt(std::initializer_list<int> codes, F f) -> std::optional<decltype(f())> {
  bool fresh = !console::run().inErrorReport;
  try {
    return f();
  } catch (const console::ProgramEnd& end) {
    FUZZ_CHECK(end.reason == console::EndReason::RuntimeError);
    if (fresh) FUZZ_CHECK(std::find(codes.begin(), codes.end(), console::run().errorCode) != codes.end());
    return std::nullopt;
  }
}

// The same number to the bit (-0 is not 0).
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool fitsInteger(double rounded) { return rounded >= -32768.0 && rounded <= 32767.0; }

void checkParse(const std::string& text) {
  std::optional<double> value = attempt({6}, [&] { return console::parseNumber(text); });
  if (value) {
    FUZZ_CHECK(std::isfinite(*value));
  }
  // Leading spaces are skipped: one more changes nothing.
  std::optional<double> spaced = attempt({6}, [&] { return console::parseNumber(" " + text); });
  FUZZ_CHECK(value.has_value() == spaced.has_value());
  if (value) FUZZ_CHECK(sameBits(*value, *spaced));
  // A space ends the number: what follows it does not count (an all-blank
  // text reads as 0 before anything is looked at).
  if (text.find_first_not_of(' ') == std::string::npos) return;
  std::optional<double> cut = attempt({6}, [&] { return console::parseNumber(text + " 9e999"); });
  FUZZ_CHECK(value.has_value() == cut.has_value());
  if (value) FUZZ_CHECK(sameBits(*value, *cut));
}

void checkValues(double a, double b) {
  if (auto n = attempt({std::isnan(a) ? 5 : 6}, [&] { return console::storeInteger(a); })) {
    FUZZ_CHECK(std::fabs(*n - a) <= 0.5);
    // Ties go to the even neighbour.
    if (std::fabs(*n - a) == 0.5) FUZZ_CHECK(*n % 2 == 0);
  } else {
    FUZZ_CHECK(!fitsInteger(std::nearbyint(a)));
  }

  if (auto n = attempt({std::isnan(a) ? 5 : 6}, [&] { return console::roundArgument(a); })) {
    FUZZ_CHECK(std::fabs(*n - a) <= 0.5);
    // Ties go away from zero.
    if (std::fabs(*n - a) == 0.5) FUZZ_CHECK(std::fabs(static_cast<double>(*n)) > std::fabs(a));
  } else {
    FUZZ_CHECK(!fitsInteger(std::round(a)));
  }

  if (auto r = attempt({5, 6, 11}, [&] { return console::remainderOf(a, b); })) {
    int dividend = static_cast<int>(std::nearbyint(a));
    int divisor = static_cast<int>(std::nearbyint(b));
    FUZZ_CHECK(divisor != 0);
    FUZZ_CHECK(std::abs(static_cast<int>(*r)) < std::abs(divisor));
    FUZZ_CHECK(*r == 0 || (*r < 0) == (dividend < 0));
    FUZZ_CHECK((dividend - *r) % divisor == 0);
  } else {
    double da = std::nearbyint(a), db = std::nearbyint(b);
    FUZZ_CHECK(!fitsInteger(da) || !fitsInteger(db) || db == 0);
  }

  if (auto p = attempt({5, 6}, [&] { return console::power(a, b); })) {
    FUZZ_CHECK(!std::isinf(*p));
    if (std::isfinite(a) && std::isfinite(b)) FUZZ_CHECK(!std::isnan(*p));
    if (b == 0) FUZZ_CHECK(*p == 1);
    // Small whole powers of small whole numbers are exact.
    if (a == std::floor(a) && std::fabs(a) <= 1000 && b == std::floor(b) && b >= 0 && b <= 4) {
      double exact = 1;
      for (int k = 0; k < static_cast<int>(b); ++k) exact *= a;
      FUZZ_CHECK(*p == exact);
    }
  } else {
    // Only a negative base with a fractional power, or a result too big.
    FUZZ_CHECK(b != 0 && a != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startRuntime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensureRuntime();
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    checkParse(in.ConsumeRemainingBytesAsString());
    return 0;
  }
  while (in.remaining_bytes() > 0) {
    double a = consumeDouble(in);
    double b = consumeDouble(in);
    checkValues(a, b);
  }
  return 0;
}
