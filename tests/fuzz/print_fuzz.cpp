// The character screen driven by a sequence of operations chosen by the
// input's bytes: locate, print of texts (raw bytes, so any Shift-JIS including
// lone lead bytes) and numbers with every separator, print using, colours,
// the clear modes and spaces. The grid is checked after every operation, and
// after the report of a runtime error too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/console.h"
#include "fuzz_support.h"

namespace {

using console::Separator;

double consumeDouble(FuzzedDataProvider& in) {
  static constexpr double kEdgeValues[] = {0.0,
                                           -0.0,
                                           0.5,
                                           -0.5,
                                           1.5,
                                           2.5,
                                           -2.5,
                                           0.045,
                                           9.995,
                                           99999.5,
                                           1e15,
                                           -1e15,
                                           1e16,
                                           123456789012345678.0,
                                           1e300,
                                           -1e300,
                                           1e-300,
                                           5e-324,
                                           std::numeric_limits<double>::max(),
                                           -std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(),
                                           -std::numeric_limits<double>::quiet_NaN()};
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return in.PickValueInArray(kEdgeValues);
    case 1: return in.ConsumeIntegralInRange<int>(-70000, 70000) / 4.0;
    default: {
      std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

// A column or row: mostly on the grid, often at its edges, now and then any int.
int consumeCoordinate(FuzzedDataProvider& in, int size) {
  switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0: return in.ConsumeIntegral<int>();
    case 1:
    case 2:
    case 3:
    case 4: return size - 1 - in.ConsumeIntegralInRange<int>(0, 3);
    default: return in.ConsumeIntegralInRange<int>(0, size - 1);
  }
}

// A text of arbitrary bytes; now and then a long one made of a repeated
// piece, so that short inputs reach the ends of rows and the bottom line.
std::string consumeText(FuzzedDataProvider& in, std::size_t maxLength) {
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
    int repeat = in.ConsumeIntegralInRange<int>(2, 200);
    std::string piece = in.ConsumeRandomLengthString(8);
    std::string text;
    for (int i = 0; i < repeat; ++i) text += piece;
    return text;
  }
  return in.ConsumeRandomLengthString(maxLength);
}

Separator consumeSeparator(FuzzedDataProvider& in) {
  return static_cast<Separator>(in.ConsumeIntegralInRange<int>(0, 2));
}

int consumeWindow(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange<int>(0, 31) == 0 ? in.ConsumeIntegralInRange<int>(-2, 70) : 0;
}

// The state every input starts from: a blank grid, the cursor home, the
// start-up colours. Set directly, so that no input pays for clearing the
// pixels of the whole window.
void reset() {
  console::MainWindow& w = *console::run().window;
  for (console::TextRow& row : w.textLayer) row.fill(console::Cell{});
  w.cursorColumn = w.cursorRow = 0;
  w.textColorNumber = 7;
  w.backColorNumber = 0;
  w.graphicsColorNumber = 15;
  w.textMode = console::TextMode::NormalBright;
  w.cursorVisible = false;
  w.pendingLeadByte = 0;
  console::run().statementCountdown = 0;
}

// Mostly valid arguments, now and then one from the whole range of int.
int consumeArgument(FuzzedDataProvider& in, int low, int high) {
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.ConsumeIntegral<int>();
  return in.ConsumeIntegralInRange<int>(low, high);
}

void step(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: {
      int window = consumeWindow(in);
      int column = consumeCoordinate(in, console::kColumns);
      int row = consumeCoordinate(in, console::kRows);
      if (in.ConsumeBool()) {
        console::locate(window, column, row);
      } else {
        console::locate(window, column, row, consumeArgument(in, 0, 1));
      }
      break;
    }
    case 1:
    case 2: {
      int window = consumeWindow(in);
      Separator separator = consumeSeparator(in);
      std::string text = consumeText(in, 200);
      console::printText(window, console::PrintItem(text), separator);
      break;
    }
    case 3: {
      Separator separator = consumeSeparator(in);
      console::printText(0, console::PrintItem(consumeDouble(in)), separator);
      break;
    }
    case 4: {
      Separator separator = consumeSeparator(in);
      double value = consumeDouble(in);
      std::string format = consumeText(in, 120);
      console::printUsing(consumeWindow(in), format, value, separator);
      break;
    }
    case 5: {
      if (in.ConsumeBool()) {
        console::setColor(consumeWindow(in), consumeArgument(in, 0, 15));
      } else {
        auto maybe = [&](int low, int high) -> std::optional<int> {
          if (in.ConsumeBool()) return std::nullopt;
          return consumeArgument(in, low, high);
        };
        std::optional<int> text = maybe(0, 15), back = maybe(0, 15), graphics = maybe(0, 15), mode = maybe(0, 5);
        console::setColor(consumeWindow(in), text, back, graphics, mode);
      }
      break;
    }
    case 6: console::clearScreen(consumeWindow(in), consumeArgument(in, 0, 5)); break;
    case 7: {
      int count = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? -1 : in.ConsumeIntegralInRange<int>(0, 300);
      Separator separator = consumeSeparator(in);
      std::string blank = console::spaces(count);
      FUZZ_CHECK(blank.size() == static_cast<std::size_t>(count));
      FUZZ_CHECK(blank.find_first_not_of(' ') == std::string::npos);
      console::printText(0, console::PrintItem(blank), separator);
      break;
    }
    case 8: {
      // A double-byte character split over two prints, with something
      // between them now and then.
      std::uint8_t lead = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint8_t>(0x81, 0x9F)
                                           : in.ConsumeIntegralInRange<std::uint8_t>(0xE0, 0xFC);
      std::string first = consumeText(in, 8) + static_cast<char>(lead);
      console::printText(0, console::PrintItem(first));
      if (in.ConsumeBool()) {
        console::locate(0, consumeCoordinate(in, console::kColumns), consumeCoordinate(in, console::kRows));
      }
      std::string second(1, static_cast<char>(in.ConsumeIntegral<std::uint8_t>()));
      console::printText(0, console::PrintItem(second), consumeSeparator(in));
      break;
    }
    case 9:
      console::printText(0, console::PrintItem(in.ConsumeIntegralInRange<int>(-40000, 40000)), consumeSeparator(in));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startRuntime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  fuzz::ensureRuntime();
  reset();
  try {
    while (in.remaining_bytes() > 0) {
      step(in);
      fuzz::checkWindowIfAny();
    }
  } catch (const console::ProgramEnd& end) {
    FUZZ_CHECK(end.reason == console::EndReason::RuntimeError);
    // The report was printed into the window; the next input starts a new run.
    fuzz::checkWindowIfAny();
  }
  return 0;
}
