// Figures, never verdicts: the cost of the runtime's hot operations on the
// headless screen, and headless games per second over fixed key scripts.
// Prints one line per figure; exits 0 whatever they are.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/session.h"
#include "game/sprites.h"
#include "game/state.h"

namespace {

using Clock = std::chrono::steady_clock;

void startHeadless(const std::string& script) {
  console::shutdown();
  console::SessionOptions options;
  options.script = console::parseKeyScript(script);
  options.clockSeconds = 36007;
  console::startUp(options, console::makeHeadlessPlatform());
}

// Runs f repeatedly for about a quarter of a second; returns nanoseconds per call.
double timePerCall(const std::function<void()>& f) {
  long calls = 0;
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(250);
  while (Clock::now() < deadline) {
    for (int i = 0; i < 100; ++i) f();
    calls += 100;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

}  // namespace

int main() {
  startHeadless("");
  console::registerModule(console::Module{"NORZA95", game::pixelData()});
  console::ImageArray image{};
  console::fillBox(0, 0, 0, 19, 19, 11);
  console::captureImage(0, 0, 0, false, 19, 19, image);
  int x = 0;
  std::printf("putImage 20x20 to 21x21: %.0f ns\n", timePerCall([&] {
                console::putImage(0, (x = (x + 20) % 600), 100, true, 20, 20, image);
              }));
  std::printf("printText 12 full-width characters: %.0f ns\n", timePerCall([] {
                console::locate(0, 10, 10);
                console::printText(0, "敵戦艦 移動フェイズ");
              }));
  std::printf("fillBox 21x21: %.0f ns\n", timePerCall([] { console::fillBox(0, 100, 100, 120, 120, 9); }));
  std::printf("fillBox whole map 461x341: %.0f ns\n", timePerCall([] { console::fillBox(0, 1, 0, 461, 340, 11); }));
  std::printf("empty readKey poll: %.0f ns\n", timePerCall([] {
                startHeadless("{wait 1000000}");
                for (int i = 0; i < 1000; ++i) console::readKey(0);
              }) / 1000);

  // Whole headless runs: title, options, map, deployment and the turns the
  // script reaches, to the end of the script.
  const std::vector<std::string> scripts = {"1111", "1325", "1531", "1720"};
  long runs = 0;
  auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(2)) {
    for (const std::string& script : scripts) {
      startHeadless(script);
      console::runProgram(game::programStart);
      ++runs;
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("headless runs to the end of a short script: %.1f per second\n", runs / seconds);
  console::shutdown();
  return 0;
}
