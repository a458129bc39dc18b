// Figures, never verdicts: the real window. Key-to-present latency in a
// game-like wait loop, the CPU a waiting menu burns, start-up to the first
// picture next to a bare SDL window, and the cost of one present. Needs a
// display (xvfb-run will do); without one it says so and prints nothing else.
// SDL_VIDEODRIVER=offscreen (or dummy) asks for those drivers on purpose.
// Threads and memory at idle beside a bare SDL window of the software
// renderer. Prints one line per figure; exits 0 whatever they are.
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
#include "console/sdl/platform_sdl_test_access.h"
#include "console/sdl/sdl_renderer.h"
#include "console/session.h"
#include "console/window_scale.h"
// Here and not beside X11's headers below: X11 defines a macro None, a name the game's headers use.
#include "game/frames.h"
#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"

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
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window at scale 1, so every figure is for a 640 x 384 window whatever
// the desktop; the game itself picks the largest scale that fits.
console::WindowOptions benchWindow() {
  console::WindowOptions options;
  options.scale = 1;
  return options;
}

// The platform with every message box on stderr: a bench must never wait on one.
class NoMessageBoxes final : public console::Platform {
 public:
  explicit NoMessageBoxes(std::unique_ptr<console::Platform> inner) : inner_(std::move(inner)) {}
  bool openWindow(const std::string& t) override { return inner_->openWindow(t); }
  void closeWindow() override { inner_->closeWindow(); }
  void present(const std::uint32_t* p, const console::Caret& c) override { inner_->present(p, c); }
  std::int64_t framePeriodMicros() const override { return inner_->framePeriodMicros(); }
  bool pumpEvents(std::vector<std::uint8_t>& k) override { return inner_->pumpEvents(k); }
  void idle(std::int64_t m, std::int64_t w) override { inner_->idle(m, w); }
  void idleInWait(std::int64_t m, std::int64_t w, std::int64_t q) override { inner_->idleInWait(m, w, q); }
  void sleep(std::int64_t m) override { inner_->sleep(m); }
  void waitForEvent(std::int64_t t) override { inner_->waitForEvent(t); }
  std::int64_t nowMicros() const override { return inner_->nowMicros(); }
  bool hasKeyboard() const override { return inner_->hasKeyboard(); }
  bool hasFocus() const override { return inner_->hasFocus(); }
  void beep() override {}
  void messageBox(const std::string& caption, const std::string& text, console::MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  std::optional<std::filesystem::path> userDataFolder(const std::string& o, const std::string& p) override {
    return inner_->userDataFolder(o, p);
  }

  console::Platform& inner() { return *inner_; }

 private:
  std::unique_ptr<console::Platform> inner_;
};

// Starts the runtime in a real window; the platform stays owned by the run,
// the pointer is for the test hooks and its clock.
console::Platform* startWindowed() {
  console::shutdown();
  auto platform = std::make_unique<NoMessageBoxes>(console::makeSdlPlatform(benchWindow()));
  // The SDL platform itself: the test hooks look for it.
  console::Platform* raw = &platform->inner();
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
    std::printf(
        "no display: SDL fell back to its \"%s\" video driver; window figures skipped "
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
  static const std::vector<std::uint32_t> picture(console::kScreenWidth * console::kScreenHeight, 0x000000AA);
  const Clock::time_point start = Clock::now();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, console::kScreenWidth, console::kScreenHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? console::createRenderer(window) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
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
double runtimeStartUp(std::string& rendererName) {
  const Clock::time_point start = Clock::now();
  console::Platform* platform = startWindowed();
  const double micros = platform ? microsSince(start) : 0;
  if (platform) rendererName = console::rendererNameForTest(*platform);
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
      readLatencies.push_back(
          static_cast<double>(platform->nowMicros() - injected[read].load(std::memory_order_acquire)));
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
        latencies.push_back(static_cast<double>(shown - injected[p.key].load(std::memory_order_acquire)));
        return true;
      });
    }
  }
  injector.join();
  console::shutdown();

  std::printf(
      "in-process, a key pushed into SDL's queue to the return of the present after its "
      "print, over %zu keys: median %.2f ms, 99th percentile %.2f ms "
      "(to readKey: median %.2f ms, 99th percentile %.2f ms)\n",
      latencies.size(), median(latencies) / 1000, percentile(latencies, 0.99) / 1000, median(readLatencies) / 1000,
      percentile(readLatencies, 0.99) / 1000);
  if (latencies.size() < static_cast<std::size_t>(kKeySamples)) {
    std::printf("  (only %zu of %d keys were shown before the deadline)\n", latencies.size(), kKeySamples);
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
  std::printf(
      "present 640x384: median %.1f us, mean %.1f us, 99th percentile %.1f us per call "
      "(%ld calls)\n",
      median(perCall), total / static_cast<double>(calls), percentile(perCall, 0.99), calls);
}

// ---- Seen from outside: another X client sends keys and watches the picture --
#ifdef NORZA_XBENCH
}  // namespace

// The game's headers first: Xlib's macros (None, Bool, ...) would take the
// names of their enumerators.
#include "game/frames.h"
#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kOutsideRuns = 5;
constexpr int kOutsideKeys = 24;    // per run: two rounds of the instruction pages
constexpr double kSettledMs = 150;  // no change for this long: the picture is complete

enum class Peer { Game, BlinkingWait, BareWindow, BareBlinking, BareSoftware };

// The child process: the game from its start, the game's blinking "Hit Any
// Key" wait, or a bare SDL window that answers each key with one present of
// a whole new picture and otherwise sleeps in SDL_WaitEvent.
[[noreturn]] void childMain(Peer peer) {
  if (peer == Peer::BareWindow || peer == Peer::BareBlinking || peer == Peer::BareSoftware) {
    // The software peer never touches OpenGL: SDL's software renderer on a
    // window surface of its own.
    if (peer == Peer::BareSoftware) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(3);
    // Opened as the platform opens its own window.
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, console::kScreenWidth, console::kScreenHeight,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = !window                      ? nullptr
                             : peer == Peer::BareSoftware ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                                                          : console::createRenderer(window);
    if (renderer) {
      SDL_RenderSetLogicalSize(renderer, console::kScreenWidth, console::kScreenHeight);
      SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    }
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                        console::kScreenWidth, console::kScreenHeight)
                                    : nullptr;
    if (!texture) _exit(3);
    std::vector<std::uint32_t> picture(console::kScreenWidth * console::kScreenHeight);
    std::uint32_t colour = 0x000000AA;
    auto show = [&] {
      std::fill(picture.begin(), picture.end(), colour);
      SDL_UpdateTexture(texture, nullptr, picture.data(), console::kScreenWidth * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    };
    show();
    SDL_Event event;
    if (peer == Peer::BareBlinking) {
      // A 12-cell text blinking as the game's "Hit Any Key" does: 0.3 s on, 0.3 s off.
      bool on = false;
      for (;;) {
        const Uint32 next = SDL_GetTicks() + 300;
        while (!SDL_TICKS_PASSED(SDL_GetTicks(), next)) {
          if (SDL_WaitEventTimeout(&event, static_cast<int>(next - SDL_GetTicks())) && event.type == SDL_QUIT) {
            _exit(0);
          }
        }
        on = !on;
        for (int y = 22 * 16; y < 23 * 16; ++y) {
          for (int x = 24 * 8; x < 36 * 8; ++x) {
            picture[y * console::kScreenWidth + x] = on ? 0x0000AA00 : colour;
          }
        }
        SDL_UpdateTexture(texture, nullptr, picture.data(), console::kScreenWidth * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
      }
    }
    while (SDL_WaitEvent(&event)) {
      if (event.type == SDL_QUIT) break;
      if (event.type == SDL_KEYDOWN) {
        colour = colour * 2654435761u + 12345u;
        show();
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) show();
    }
    _exit(0);
  }
  auto platform = std::make_unique<NoMessageBoxes>(console::makeSdlPlatform(benchWindow()));
  console::SessionOptions options;
  options.programPath = "norza95";
  options.clockSeconds = 36007;
  if (!console::startUp(options, std::move(platform))) _exit(3);
  if (peer == Peer::Game) {
    console::runProgram(game::programStart);
  } else {
    console::runProgram([] {
      console::registerModule(console::Module{"NORZA95", game::pixelData()});
      for (;;) game::waitAnyKey();
    });
  }
  console::shutdown();
  _exit(0);
}

double nowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The CPU time of every thread of the process, in seconds, from the
// scheduler's nanosecond counts (the clock ticks of /proc/PID/stat are too coarse).
double cpuSecondsOf(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (!f) continue;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
    std::fclose(f);
  }
  return error ? -1 : total;
}

// One child with its window, watched through XDamage from this process.
class Watched {
 public:
  // Starts the child and waits (ten seconds at most) for its window to show
  // a first picture; on failure says why and leaves ok() false.
  Watched(Display* display, Peer peer, const char* title) : display_(display) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the bench
      childMain(peer);
    }
    if (pid_ < 0) {
      std::printf("  could not start a process\n");
      return;
    }
    const double deadline = nowMs() + 10'000;
    while (!window_ && nowMs() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        std::printf("  the %s process ended before its window opened (status %d)\n", title, status);
        pid_ = -1;
        return;
      }
      window_ = find(DefaultRootWindow(display_), title);
      if (!window_) poll(nullptr, 0, 20);
    }
    if (!window_) {
      std::printf("  no %s window within ten seconds\n", title);
      return;
    }
    XSelectInput(display_, window_, StructureNotifyMask);
    damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, 100, 100);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    // The title builds its pictures with pauses between: settled means no
    // change for two seconds.
    const bool blinks = peer == Peer::BlinkingWait || peer == Peer::BareBlinking;
    if (!settle(20'000, 2'000) && !blinks) {
      std::printf("  (the %s window never settled; figures may be off)\n", title);
    }
  }

  ~Watched() {
    if (damage_) XDamageDestroy(display_, damage_);
    XSync(display_, False);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  bool ok() const { return window_ != 0 && pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads damage events until the window has not changed for quietMs or
  // limitMs have passed; every change's time goes to changes. True when settled.
  bool settle(double limitMs, double quietMs = kSettledMs) {
    const double end = nowMs() + limitMs;
    double last = nowMs();
    while (nowMs() < end) {
      const double wait = std::min(end, last + quietMs) - nowMs();
      if (wait <= 0) return true;
      if (!nextDamage(wait)) continue;
      last = nowMs();
    }
    return false;
  }

  // The key's press and release, then the times to the first and to the last
  // change of the picture it causes (ms); false when nothing changed.
  bool key(KeySym keysym, double& first, double& complete) {
    changes.clear();
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    const double sent = nowMs();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    if (!settle(3'000) || changes.empty()) return false;
    first = changes.front() - sent;
    complete = changes.back() - sent;
    return true;
  }

  std::vector<double> changes;  // when each present was seen (ms)

 private:
  Window find(Window under, const char* title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(display_, children[i], &name) && name && std::string(name) == title &&
          XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
          ownedByChild(children[i])) {
        found = children[i];
      }
      if (name) XFree(name);
      if (!found) found = find(children[i], title);
    }
    if (children) XFree(children);
    return found;
  }

  // Whether the window is the child's own (SDL sets _NET_WM_PID), not one
  // of the same name left by someone else.
  bool ownedByChild(Window window) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32) {
      owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid_;
    }
    if (data) XFree(data);
    return owned;
  }

  // Waits up to ms for a damage event; records one change per present (raw
  // rectangles of one present arrive together).
  bool nextDamage(double ms) {
    if (!XPending(display_)) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(ms) + 1) <= 0) return false;
    }
    bool damaged = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == damageEvent_ + XDamageNotify) {
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (!notify.more) damaged = true;
      }
    }
    if (damaged) {
      const double t = nowMs();
      if (changes.empty() || t - changes.back() > 1.0) changes.push_back(t);
    }
    return damaged;
  }

 public:
  static int damageEvent_;

 private:
  Display* display_;
  pid_t pid_ = -1;
  Window window_ = 0;
  Damage damage_ = 0;
};

int Watched::damageEvent_ = 0;

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.front(), percentile(values, 0.5), values.back()};
}

void printBeside(const char* figure, const char* unit, const std::vector<double>& ours,
                 const std::vector<double>& peer) {
  const Spread a = spread(ours), b = spread(peer);
  std::printf("%s: %.2f / %.2f / %.2f %s, bare SDL window %.2f / %.2f / %.2f %s", figure, a.min, a.median, a.max, unit,
              b.min, b.median, b.max, unit);
  if (b.median > 0) {
    std::printf(", ratio %.2f", a.median / b.median);
  } else {
    std::printf(", ratio n/a (peer 0)");
  }
  std::printf(" (min / median / max of %zu runs)\n", ours.size());
}

// Medians and 99th percentiles of the key to the first and to the complete
// picture, one of each per run; and the presents closer than 15 ms.
struct KeyRuns {
  std::vector<double> firstMedian, completeMedian, completeP99;
  int gaps = 0, shortGaps = 0, failed = 0;
};

KeyRuns keyRuns(Display* display, Peer peer, const char* title) {
  KeyRuns runs;
  for (int run = 0; run < kOutsideRuns; ++run) {
    Watched watched(display, peer, title);
    if (!watched.ok()) {
      ++runs.failed;
      continue;
    }
    std::vector<double> first, complete;
    std::vector<double> shown;
    for (int k = 0; k < kOutsideKeys; ++k) {
      // The game: "2" opens the instruction pages, space turns them; after
      // the eleventh the title comes back and "2" opens them again.
      const KeySym keysym = peer == Peer::Game && k % 12 == 0 ? XK_2 : XK_space;
      double f = 0, c = 0;
      if (!watched.key(keysym, f, c)) {
        std::printf(
            "  key %d of run %d: %s\n", k + 1, run + 1,
            watched.changes.empty() ? "no change of the picture within 3 s" : "the picture did not settle within 3 s");
        ++runs.failed;
        break;
      }
      first.push_back(f);
      complete.push_back(c);
      for (std::size_t i = 1; i < watched.changes.size(); ++i) {
        ++runs.gaps;
        if (watched.changes[i] - watched.changes[i - 1] < 15.0) ++runs.shortGaps;
      }
    }
    if (first.size() < static_cast<std::size_t>(kOutsideKeys)) continue;
    runs.firstMedian.push_back(median(first));
    runs.completeMedian.push_back(median(complete));
    runs.completeP99.push_back(percentile(complete, 0.99));
  }
  return runs;
}

std::vector<double> cpuRuns(Display* display, Peer peer, const char* title, int& failed) {
  std::vector<double> percent;
  for (int run = 0; run < 3; ++run) {
    Watched watched(display, peer, title);
    if (!watched.ok()) {
      ++failed;
      continue;
    }
    const double cpuStart = cpuSecondsOf(watched.pid());
    const double start = nowMs();
    watched.settle(3'000);  // whatever it draws meanwhile (the blinking)
    while (nowMs() - start < 3'000) watched.settle(3'000 - (nowMs() - start));
    const double cpu = cpuSecondsOf(watched.pid()) - cpuStart;
    percent.push_back(100 * cpu / ((nowMs() - start) / 1000));
  }
  return percent;
}

// The threads and resident memory of a settled process, from /proc.
bool footprint(pid_t pid, int& threads, double& megabytes) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return false;
  char line[256];
  threads = -1;
  megabytes = -1;
  while (std::fgets(line, sizeof line, f)) {
    long value = 0;
    if (std::sscanf(line, "Threads: %ld", &value) == 1) threads = static_cast<int>(value);
    if (std::sscanf(line, "VmRSS: %ld kB", &value) == 1) megabytes = static_cast<double>(value) * 1024 / 1e6;
  }
  std::fclose(f);
  return threads > 0 && megabytes > 0;
}

// The game at its title menu beside a bare window of SDL's software renderer.
void idleFootprint(Display* display) {
  int threads[2] = {-1, -1};
  double megabytes[2] = {-1, -1};
  const std::pair<Peer, const char*> peers[] = {{Peer::Game, "norza95"}, {Peer::BareSoftware, "bare"}};
  for (int i = 0; i < 2; ++i) {
    Watched watched(display, peers[i].first, peers[i].second);
    if (!watched.ok() || !footprint(watched.pid(), threads[i], megabytes[i])) {
      std::printf("  threads and memory at idle: the %s window failed\n", peers[i].second);
      return;
    }
  }
  std::printf("  threads and memory at idle: %d threads, %.1f MB (bare SDL window, software renderer: %d, %.1f MB)\n",
              threads[0], megabytes[0], threads[1], megabytes[1]);
}

void outsideMeasurement() {
  Display* display = XOpenDisplay(nullptr);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!display || !XDamageQueryExtension(display, &eventBase, &errorBase) ||
      !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::printf("seen from outside: skipped (no X display with the XDamage and XTest extensions)\n");
    if (display) XCloseDisplay(display);
    return;
  }
  XDamageQueryExtension(display, &Watched::damageEvent_, &errorBase);
  // Windows come and go while the tree is searched: their errors are no faults.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::fflush(stdout);

  // Mesa's swap to the window on Xvfb follows its vblank_mode, which changes
  // what the X server shows when: say which one was in effect.
  const char* vblank = std::getenv("vblank_mode");
  std::printf(
      "seen from outside (another X client: XTest keys, XDamage changes; %d runs of %d keys; "
      "Mesa vblank_mode %s):\n",
      kOutsideRuns, kOutsideKeys, vblank ? vblank : "default");
  const KeyRuns game = keyRuns(display, Peer::Game, "norza95");
  const KeyRuns bare = keyRuns(display, Peer::BareWindow, "bare");
  if (game.failed || bare.failed) {
    std::printf("  failed runs (not counted): game %d, bare window %d\n", game.failed, bare.failed);
  }
  if (!game.completeMedian.empty() && !bare.completeMedian.empty()) {
    printBeside("  key to the first change, median", "ms", game.firstMedian, bare.firstMedian);
    printBeside("  key to the complete picture, median", "ms", game.completeMedian, bare.completeMedian);
    printBeside("  key to the complete picture, 99th percentile", "ms", game.completeP99, bare.completeP99);
    std::printf("  presents closer than 15 ms after a key: %d of %d gaps (bare window %d of %d)\n", game.shortGaps,
                game.gaps, bare.shortGaps, bare.gaps);
  }
  int failed = 0;
  const std::vector<double> menu = cpuRuns(display, Peer::Game, "norza95", failed);
  const std::vector<double> blinking = cpuRuns(display, Peer::BlinkingWait, "norza95", failed);
  const std::vector<double> idle = cpuRuns(display, Peer::BareWindow, "bare", failed);
  const std::vector<double> bareBlinking = cpuRuns(display, Peer::BareBlinking, "bare", failed);
  if (failed) std::printf("  failed CPU runs (not counted): %d\n", failed);
  if (!menu.empty() && !idle.empty()) printBeside("  CPU at the title menu", "%", menu, idle);
  if (!blinking.empty() && !idle.empty()) {
    printBeside("  CPU in the blinking \"Hit Any Key\" wait", "%", blinking, idle);
  }
  if (!blinking.empty() && !bareBlinking.empty()) {
    printBeside("  the same beside a bare window blinking 12 cells as often", "%", blinking, bareBlinking);
  }
  idleFootprint(display);
  XCloseDisplay(display);
}
#else
void outsideMeasurement() {
  std::printf("seen from outside: skipped (built without libxtst-dev and libxdamage-dev)\n");
}
#endif

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Before anything of SDL runs in this process: the children are forked.
  outsideMeasurement();

  std::string videoDriver;
  if (!haveDisplay(videoDriver)) return 0;

  // The runtime keeps its error records in the per-user data folder: a
  // scratch one here, so the runs leave nothing behind.
  char scratch[] = "/tmp/norza95-window-bench-XXXXXX";
  const bool haveScratch = mkdtemp(scratch) != nullptr;
  if (haveScratch) setenv("XDG_DATA_HOME", scratch, 1);

  std::string rendererName = "?", gameRendererName = "?";
  std::vector<double> bare, runtime;
  int failedStarts = 0;
  for (int i = 0; i < kStartUpRuns; ++i) {
    // A start that failed has no time: it is counted apart, never as 0 ms.
    const double b = bareWindowStartUp(rendererName);
    const double r = runtimeStartUp(gameRendererName);
    if (b > 0) bare.push_back(b);
    if (r > 0) runtime.push_back(r);
    failedStarts += (b > 0 ? 0 : 1) + (r > 0 ? 0 : 1);
  }
  if (failedStarts > 0) std::printf("failed window starts (not counted): %d\n", failedStarts);
  std::printf("SDL %d.%d.%d, video driver %s, render driver %s (the bare SDL window's: %s)\n", SDL_MAJOR_VERSION,
              SDL_MINOR_VERSION, SDL_PATCHLEVEL, videoDriver.c_str(), gameRendererName.c_str(), rendererName.c_str());

  keyToPresent();
  waitingCpu();

  if (!bare.empty() && !runtime.empty()) {
    const double bareMedian = median(bare), runtimeMedian = median(runtime);
    std::printf(
        "start-up to the first presented frame: %.1f ms, bare SDL window %.1f ms, "
        "ratio %.2f (medians of %zu and %zu)\n",
        runtimeMedian / 1000, bareMedian / 1000, runtimeMedian / bareMedian, runtime.size(), bare.size());
  }

  presentCost();

  if (haveScratch) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return 0;
}
