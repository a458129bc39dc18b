// Figures, never verdicts: the real window. Key-to-present latency in a
// game-like wait loop, the CPU a waiting menu burns, start-up to the first
// picture next to a bare SDL window, and the cost of one present. Needs a
// display (xvfb-run will do); without one it says so and prints nothing else.
// SDL_VIDEODRIVER=offscreen (or dummy) asks for those drivers on purpose.
// Prints one line per figure; exits 0 whatever they are.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/platform_sdl_test_access.h"
#include "console/session.h"
#include "console/window_scale.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeySamples = 400;
constexpr int kStartUpRuns = 7;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The value below which the given share of the samples lies (nearest rank).
double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(samples.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, samples.size());
  return samples[rank - 1];
}

double median(std::vector<double> samples) { return percentile(std::move(samples), 0.5); }

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window at scale 1, so every figure is for a 640 x 384 window whatever
// the desktop; the game itself picks the largest scale that fits.
console::WindowOptions benchWindow() {
  console::WindowOptions options;
  options.scale = 1;
  return options;
}

// Starts the runtime in a real window; the platform stays owned by the run,
// the pointer is for the test hooks and its clock.
console::Platform* startWindowed() {
  console::shutdown();
  std::unique_ptr<console::Platform> platform = console::makeSdlPlatform(benchWindow());
  console::Platform* raw = platform.get();
  console::SessionOptions options;
  options.programPath = "window_bench";
  options.clockSeconds = 36007;
  if (!console::startUp(options, std::move(platform))) return nullptr;
  return raw;
}

// Whether a window can be shown: SDL's video driver, unless asked for by
// name, must not be one of its stand-ins without a display.
bool haveDisplay(std::string& videoDriver) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("no display: SDL_Init failed (%s); window figures skipped\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  videoDriver = driver ? driver : "?";
  const bool fallback = console::isFallbackDriver(driver, std::getenv("SDL_VIDEODRIVER"));
  SDL_Quit();
  if (fallback) {
    std::printf("no display: SDL fell back to its \"%s\" video driver; window figures skipped "
                "(run under xvfb-run, or set SDL_VIDEODRIVER=%s to measure it anyway)\n",
                videoDriver.c_str(), videoDriver.c_str());
    return false;
  }
  return true;
}

// A bare SDL window opened as the platform opens its own: video, a 640 x 384
// window, an accelerated renderer (software when there is none), a streaming
// texture and one present of a picture. Returns the microseconds to the
// present, and the renderer's name.
double bareWindowStartUp(std::string& rendererName) {
  static const std::vector<std::uint32_t> picture(console::kScreenWidth * console::kScreenHeight,
                                                  0x000000AA);
  const Clock::time_point start = Clock::now();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, console::kScreenWidth, console::kScreenHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                      SDL_TEXTUREACCESS_STREAMING,
                                                      console::kScreenWidth, console::kScreenHeight)
                                  : nullptr;
  double micros = 0;
  if (texture) {
    SDL_UpdateTexture(texture, nullptr, picture.data(), console::kScreenWidth * sizeof(std::uint32_t));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    micros = microsSince(start);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) rendererName = info.name;
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return micros;
}

// Start-up to the first picture: the runtime's whole start-up sequence, which
// ends by presenting the cleared screen.
double runtimeStartUp() {
  const Clock::time_point start = Clock::now();
  console::Platform* platform = startWindowed();
  const double micros = platform ? microsSince(start) : 0;
  console::shutdown();
  return micros;
}

// A menu-like wait: keys arrive from a second thread at random gaps of 5 to
// 30 ms; the main loop polls readKey like the game and prints each key it
// reads, and the latency of a key is from its injection to the end of the
// first present after the print.
void keyToPresent() {
  console::Platform* platform = startWindowed();
  if (!platform) return;
  console::locate(0, 0, 0);
  console::printText(0, "keys:");

  std::array<std::atomic<std::int64_t>, kKeySamples> injected{};
  std::thread injector([&] {
    std::mt19937 random(95);
    std::uniform_int_distribution<int> gap(5'000, 30'000);
    for (int i = 0; i < kKeySamples; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
      injected[i].store(platform->nowMicros(), std::memory_order_release);
      console::pushKeyDownForTest(SDLK_a + i % 26, KMOD_NONE);
    }
  });

  struct Pending {
    int key;
    std::uint64_t presentsBefore;
  };
  std::vector<Pending> pending;
  std::vector<double> latencies, readLatencies;
  int read = 0;
  const Clock::time_point start = Clock::now();
  // Long enough for every key, with room to spare on a slow machine.
  const auto deadline = start + std::chrono::seconds(60);
  while ((read < kKeySamples || !pending.empty()) && Clock::now() < deadline) {
    const std::string key = console::readKey(0);
    if (!key.empty()) {
      readLatencies.push_back(static_cast<double>(
          platform->nowMicros() - injected[read].load(std::memory_order_acquire)));
      const int cell = 5 + read % (80 * 23 - 5);
      console::locate(0, cell % 80, cell / 80);
      console::printText(0, key);
      pending.push_back({read++, console::presentCountForTest(*platform)});
    }
    const std::uint64_t presents = console::presentCountForTest(*platform);
    if (!pending.empty() && presents > pending.front().presentsBefore) {
      const std::int64_t shown = console::lastPresentMicrosForTest(*platform);
      std::erase_if(pending, [&](const Pending& p) {
        if (presents <= p.presentsBefore) return false;
        latencies.push_back(
            static_cast<double>(shown - injected[p.key].load(std::memory_order_acquire)));
        return true;
      });
    }
  }
  injector.join();
  console::shutdown();

  std::printf("key-to-present latency over %zu keys: median %.2f ms, 99th percentile %.2f ms "
              "(to readKey: median %.2f ms, 99th percentile %.2f ms)\n",
              latencies.size(), median(latencies) / 1000, percentile(latencies, 0.99) / 1000,
              median(readLatencies) / 1000, percentile(readLatencies, 0.99) / 1000);
  if (latencies.size() < static_cast<std::size_t>(kKeySamples)) {
    std::printf("  (only %zu of %d keys were shown before the deadline)\n", latencies.size(),
                kKeySamples);
  }
}

// The process's CPU time over five seconds of a menu waiting for a key.
void waitingCpu() {
  if (!startWindowed()) return;
  console::clearScreen(0, 3);
  console::fillBox(0, 100, 100, 300, 200, 9);
  console::locate(0, 10, 5);
  console::printText(0, "1 ... 2 ... 3 ?");
  console::readKey(0);  // the first present is behind us
  const double cpuStart = cpuSeconds();
  const Clock::time_point start = Clock::now();
  long polls = 0;
  while (Clock::now() - start < std::chrono::seconds(5)) {
    console::readKey(0);
    ++polls;
  }
  const double wall = microsSince(start) / 1e6;
  const double cpu = cpuSeconds() - cpuStart;
  console::shutdown();
  std::printf("CPU while waiting for a key: %.2f %% of one core (%.3f s CPU over %.2f s, %.0f polls/s)\n",
              100 * cpu / wall, cpu, wall, static_cast<double>(polls) / wall);
}

// The platform's present of a 640 x 384 picture, alternating two pictures so
// every call uploads a changed texture.
void presentCost() {
  std::unique_ptr<console::Platform> platform = console::makeSdlPlatform(benchWindow());
  if (!platform->openWindow("window_bench")) return;
  std::vector<std::uint32_t> pictures[2] = {
      std::vector<std::uint32_t>(console::kScreenWidth * console::kScreenHeight, 0x000000AA),
      std::vector<std::uint32_t>(console::kScreenWidth * console::kScreenHeight, 0x00AA5500)};
  for (int y = 0; y < console::kScreenHeight; y += 16) {
    for (int x = 0; x < console::kScreenWidth; ++x) pictures[1][y * console::kScreenWidth + x] = 0x00FFFFFF;
  }
  const console::Caret caret{true, 80, 32, 2, 16};
  std::vector<std::uint8_t> keys;
  std::vector<double> perCall;
  long calls = 0;
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(1) || calls < 100) {
    const Clock::time_point one = Clock::now();
    platform->present(pictures[calls % 2].data(), caret);
    perCall.push_back(microsSince(one));
    if (++calls % 64 == 0) platform->pumpEvents(keys);
  }
  const double total = microsSince(start);
  platform->closeWindow();
  std::printf("present 640x384: median %.1f us, mean %.1f us, 99th percentile %.1f us per call "
              "(%ld calls)\n",
              median(perCall), total / static_cast<double>(calls), percentile(perCall, 0.99), calls);
}

}  // namespace

int main() {
  std::string videoDriver;
  if (!haveDisplay(videoDriver)) return 0;

  // The runtime keeps its error records in the per-user data folder: a
  // scratch one here, so the runs leave nothing behind.
  char scratch[] = "/tmp/norza95-window-bench-XXXXXX";
  const bool haveScratch = mkdtemp(scratch) != nullptr;
  if (haveScratch) setenv("XDG_DATA_HOME", scratch, 1);

  std::string rendererName = "?";
  std::vector<double> bare, runtime;
  for (int i = 0; i < kStartUpRuns; ++i) {
    bare.push_back(bareWindowStartUp(rendererName));
    runtime.push_back(runtimeStartUp());
  }
  std::printf("SDL %d.%d.%d, video driver %s, render driver %s\n", SDL_MAJOR_VERSION,
              SDL_MINOR_VERSION, SDL_PATCHLEVEL, videoDriver.c_str(), rendererName.c_str());

  keyToPresent();
  waitingCpu();

  const double bareMedian = median(bare), runtimeMedian = median(runtime);
  std::printf("start-up to the first presented frame: %.1f ms, bare SDL window %.1f ms, "
              "ratio %.2f (medians of %d)\n",
              runtimeMedian / 1000, bareMedian / 1000,
              bareMedian > 0 ? runtimeMedian / bareMedian : 0.0, kStartUpRuns);

  presentCost();

  if (haveScratch) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return 0;
}
