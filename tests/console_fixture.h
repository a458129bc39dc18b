// A headless runtime for one test: started fresh, with an optional key
// script, and shut down afterwards.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "console/console.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"

namespace test {

inline int processId() {
#ifdef _WIN32
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// The per-user data folder of the tests' runs: a fresh folder of this test
// process, so that error records never reach the real home folder.
inline std::filesystem::path testDataHome() {
  static const std::filesystem::path home = [] {
    // A death test's child process inherits its parent's folder.
    if (const char* inherited = std::getenv("NORZA95_TEST_HOME")) return std::filesystem::path(inherited);
    auto dir = std::filesystem::temp_directory_path() / ("norza95-data-" + std::to_string(processId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setEnvironment("NORZA95_TEST_HOME", dir.string());
    setEnvironment("XDG_DATA_HOME", dir.string());
    static const struct Cleanup {
      std::filesystem::path dir;
      ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    } cleanup{dir};
    return dir;
  }();
  return home;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { start(""); }
  void TearDown() override { console::shutdown(); }

  // Restarts the runtime with this key script.
  void start(const std::string& script, std::optional<int> clock = 36007) {
    console::shutdown();
    testDataHome();
    console::SessionOptions options;
    options.script = console::parseKeyScript(script);
    options.clockSeconds = clock;
    options.record = true;
    ASSERT_TRUE(console::startUp(options, console::makeHeadlessPlatform()));
  }

  static console::MainWindow& window() { return *console::run().window; }
  static const console::Cell& cell(int column, int row) { return window().textLayer[row][column]; }
  static std::uint32_t pixel(int x, int y) { return console::picture(window())[y * 640 + x]; }
  static std::uint32_t layerPixel(int x, int y) { return graphicsPixels(window())[y * 640 + x]; }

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
