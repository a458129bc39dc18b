// A headless runtime for one test: started fresh, with an optional key
// script, and shut down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "console/console.h"
#include "console/runtime.h"
#include "console/session.h"

namespace test {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { start(""); }
  void TearDown() override { console::shutdown(); }

  // Restarts the runtime with this key script.
  void start(const std::string& script, std::optional<int> clock = 36007) {
    console::shutdown();
    console::SessionOptions options;
    options.script = console::parseKeyScript(script);
    options.clockSeconds = clock;
    options.record = true;
    ASSERT_TRUE(console::startUp(options, console::makeHeadlessPlatform()));
  }

  static console::MainWindow& window() { return *console::run().window; }
  static const console::Cell& cell(int column, int row) {
    return window().textLayer[row][column];
  }
  static std::uint32_t pixel(int x, int y) { return window().screen[y * 640 + x]; }
  static std::uint32_t layerPixel(int x, int y) { return window().graphicsLayer[y * 640 + x]; }

  // The characters of a text row as one string of bytes.
  static std::string rowText(int row) {
    std::string text;
    for (const console::Cell& c : window().textLayer[row]) text += static_cast<char>(c.character);
    return text;
  }
};

// Runs f and returns how the program ended; fails the test if it did not end.
template <typename F>
console::EndReason endOf(F f) {
  try {
    f();
  } catch (const console::ProgramEnd& end) {
    return end.reason;
  }
  ADD_FAILURE() << "the program did not end";
  return console::EndReason::MainReturned;
}

}  // namespace test
