// Figures, never verdicts: the cost of the runtime's hot operations on the
// headless screen, and whole headless games. Every figure is measured in
// several runs and printed as min / median / max; exits 0 whatever they are.
//
//   console_bench [--runs N] [--only games|at-once|keys|kept|operations]
//
// --only runs one part alone (for a profiler).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/kept_record.h"
#include "console/key_feed.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"
#include "game/sprites.h"
#include "game/start.h"
#include "game/state.h"
#include "random_script.h"

namespace {

using Clock = std::chrono::steady_clock;

// The soak generator's games of 3,000 keys that play longest (each reads
// more than 2,700 keys before it ends).
constexpr std::uint32_t kGameSeeds[] = {16, 8, 10, 15};
constexpr int kGameKeys = 3000;

// A started headless run; drawing at once as a window's does, unless held.
void startHeadless(const std::vector<console::ScriptStep>& script, bool held = false) {
  console::shutdown();
  console::SessionOptions options;
  options.script = script;
  options.clockSeconds = 36007;
  console::startUp(options, console::makeHeadlessPlatform());
  console::run().window->held.holding = held;
}

// Runs f repeatedly for about a tenth of a second; returns nanoseconds per call.
double timePerCall(const std::function<void()>& f) {
  long calls = 0;
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(100);
  while (Clock::now() < deadline) {
    for (int i = 0; i < 100; ++i) f();
    calls += 100;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void print(const char* what, const char* unit, const Spread& s) {
  std::printf("%-66s %10.1f %10.1f %10.1f  %s\n", what, s.min, s.median, s.max, unit);
}

struct GameCount {
  long keys = 0, polls = 0;
};

// One whole game from program start to its end; with count, counts the keys
// it read and its polls of the keyboard (the timed games count nothing, as a
// headless run of the program does not). atOnce: every drawing step done as
// it is taken, as in a window (a headless run holds them back).
void playGame(const std::vector<console::ScriptStep>& script, GameCount* count = nullptr, bool atOnce = false) {
  game::resetTables();
  console::shutdown();
  console::SessionOptions options;
  options.script = script;
  if (count) {
    options.onKeyPoll = [count](bool waiting) {
      count->keys += waiting;
      ++count->polls;
    };
  }
  console::startUp(options, console::makeHeadlessPlatform());
  if (atOnce) console::run().window->held.holding = false;
  console::runProgram(game::programStart);
  console::shutdown();
}

// Plays the scripts round for at least half a second, runs times; the
// milliseconds per game and the games per second of each run.
void timeGames(const std::vector<std::vector<console::ScriptStep>>& scripts, int runs, const char* what,
               bool atOnce = false) {
  GameCount total;
  for (const auto& script : scripts) playGame(script, &total);
  std::vector<double> gameMs, gamesPerSecond;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    std::size_t games = 0;
    while (Clock::now() - start < std::chrono::milliseconds(500) || games < scripts.size()) {
      playGame(scripts[games % scripts.size()], nullptr, atOnce);
      ++games;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    gameMs.push_back(seconds * 1000 / static_cast<double>(games));
    gamesPerSecond.push_back(static_cast<double>(games) / seconds);
  }
  auto n = static_cast<long>(scripts.size());
  char label[160];
  std::snprintf(label, sizeof label, "%s (%ld keys read, %ld polls)", what, total.keys / n, total.polls / n);
  print(label, "ms", spread(gameMs));
  print("  the same games on one core", "per second", spread(gamesPerSecond));
}

// A kept game continued as --continue continues it: the record read back,
// checked by its headless replay, then replayed for the run. The game is a
// soak script of 3,000 keys (far more than an hour's play) without the keys
// that would end it.
void timeKeptReplay(int runs) {
  std::vector<console::ScriptStep> script = console::parseKeyScript(test::makeGameScript(kGameSeeds[0], kGameKeys));
  std::erase_if(script, [](const console::ScriptStep& s) {
    return s.kind == console::ScriptStep::Kind::Close || s.kind == console::ScriptStep::Kind::Break ||
           (s.kind == console::ScriptStep::Kind::Key && (s.value == 'N' || s.value == 'n' || s.value == 3));
  });
  // Kept where a sync costs nothing, if the machine has such a place.
  std::filesystem::path dir =
      std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  dir /= "norza95-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "kept-game.record").string();
  game::resetTables();
  console::shutdown();
  console::SessionOptions keep;
  keep.script = script;
  keep.clockSeconds = 36007;
  keep.kept = console::KeptGame{path, "bench", {}, ""};
  console::startUp(keep, console::makeHeadlessPlatform());
  console::runProgram(game::programStart);
  console::shutdown();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);

  std::vector<double> ms;
  std::size_t keys = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    console::KeptRecordText record;
    std::string problem = console::parseKeptRecord(bytes, "bench", record);
    game::resetTables();
    if (problem.empty()) problem = console::checkKeptRecord(record, "bench", game::programStart);
    if (!problem.empty()) {
      std::printf("kept game: %s\n", problem.c_str());
      return;
    }
    game::resetTables();
    console::SessionOptions replay;
    replay.script = console::keptScript(record);
    replay.clockSeconds = record.header.clockSeconds;
    console::startUp(replay, console::makeHeadlessPlatform());
    console::runProgram(game::programStart);
    console::shutdown();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    keys = static_cast<std::size_t>(std::count_if(record.events.begin(), record.events.end(), [](const auto& e) {
      return e.kind == console::KeptEvent::Kind::Key;
    }));
  }
  char label[160];
  std::snprintf(label, sizeof label, "kept game continued: read, checked, replayed (%zu keys, %zu KiB)", keys,
                bytes.size() / 1024);
  print(label, "ms", spread(ms));
}

// The soak generator's game-shaped scripts of seeds 1 to 20, 3,000 keys
// each, as key-script files in dir, for timing whole games one process each
// (tools/game_processes.sh).
int writeScripts(const char* dir) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    char name[32];
    std::snprintf(name, sizeof name, "game-%02u.keys", seed);
    std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
    out << test::makeGameScript(seed, kGameKeys);
    if (!out) {
      std::fprintf(stderr, "console_bench: could not write %s in %s\n", name, dir);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--write-scripts") == 0) return writeScripts(argv[i + 1]);
  }
  std::printf("%d runs of each figure\n", runs);
  std::printf("%-66s %10s %10s %10s\n", "figure", "min", "median", "max");

  // The whole-game rate: the soak generator's games of 3,000 keys, title to
  // end, with the waits between keys their scripts ask for; and the same
  // keys without the waits, where the drawing and the game's own work count
  // for more than the idle polls.
  std::vector<std::vector<console::ScriptStep>> scripts, keysOnly;
  for (std::uint32_t seed : kGameSeeds) {
    scripts.push_back(console::parseKeyScript(test::makeGameScript(seed, kGameKeys)));
    keysOnly.emplace_back();
    for (const console::ScriptStep& step : scripts.back()) {
      if (step.kind != console::ScriptStep::Kind::Wait) keysOnly.back().push_back(step);
    }
  }
  if (only.empty() || only == "games") timeGames(scripts, runs, "whole headless game, 3,000-key script");
  if (only.empty() || only == "at-once") timeGames(scripts, runs, "the same, drawn at once", true);
  if (only.empty() || only == "keys") timeGames(keysOnly, runs, "the same keys without their waits");
  if (only.empty() || only == "kept") timeKeptReplay(runs);
  if (only == "games" || only == "at-once" || only == "keys" || only == "kept") return 0;

  // The runtime's operations, on a started window that draws at once (as a
  // window does); and the map's fill held back, as headless, until a clear of
  // the screen drops it.
  std::vector<double> put, print12, fillSmall, fillMap, fillMapHeld, poll, picture;
  for (int run = 0; run < runs; ++run) {
    startHeadless({});
    console::registerModule(console::Module{"NORZA95", game::pixelData()});
    console::ImageArray image{};
    console::fillBox(0, 0, 0, 19, 19, 11);
    console::captureImage(0, 0, 0, false, 19, 19, image);
    int x = 0;
    put.push_back(timePerCall([&] { console::putImage(0, (x = (x + 20) % 600), 100, true, 20, 20, image); }));
    print12.push_back(timePerCall([] {
      console::locate(0, 10, 10);
      console::printText(0, "敵戦艦 移動フェイズ");
    }));
    // The same print with its cells drawn at once, as a window's present needs them.
    picture.push_back(timePerCall([] {
      console::locate(0, 10, 10);
      console::printText(0, "敵戦艦 移動フェイズ");
      console::bringPictureUpToDate(*console::run().window);
    }));
    fillSmall.push_back(timePerCall([] { console::fillBox(0, 100, 100, 120, 120, 9); }));
    fillMap.push_back(timePerCall([] { console::fillBox(0, 1, 0, 461, 340, 11); }));
    startHeadless({}, true);
    int fills = 0;
    fillMapHeld.push_back(timePerCall([&fills] {
      if (++fills % 1000 == 0) console::clearScreen(0, 0);
      console::fillBox(0, 1, 0, 461, 340, 11);
    }));

    // Empty polls on one started run: a script of nothing but waits.
    std::vector<console::ScriptStep> waits;
    console::appendWaits(waits, std::int64_t{1} << 40);
    startHeadless(waits);
    poll.push_back(timePerCall([] { console::readKey(0); }));
  }
  print("putImage 20x20 stretched to 21x21", "ns", spread(put));
  print("printText of 10 full-width characters (12 cells)", "ns", spread(print12));
  print("the same print with its cells drawn", "ns", spread(picture));
  print("fillBox 21x21", "ns", spread(fillSmall));
  print("fillBox of the whole map, 461x341", "ns", spread(fillMap));
  print("the same fillBox held back (one clear of the screen in 1,000)", "ns", spread(fillMapHeld));
  print("empty readKey poll", "ns", spread(poll));
  console::shutdown();
  return 0;
}
