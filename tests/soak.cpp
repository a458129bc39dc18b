// Random play: many headless games from a seeded generator of key scripts,
// each checked when it ends. A failing game is saved as its key script, so
// that `norza95 --headless --keys-file=FILE` replays it.
//
//   soak [--first-seed S] [--games N] [--keys K] [--save DIR]
//
// Prints one line per failure and a summary; exits 1 when a game failed, 2
// for an unknown option or a bad value (--help says so).
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/runtime.h"
#include "console/session.h"
#include "game/start.h"
#include "game/state.h"
#include "random_script.h"
#include "table_invariants.h"

namespace {

using namespace game;

std::string currentScript;
std::string saveDir = ".";
std::uint32_t currentSeed;

std::string save(const std::string& why) {
  std::filesystem::create_directories(saveDir);
  std::string file = saveDir + "/soak-" + std::to_string(currentSeed) + ".keys";
  std::ofstream(file) << currentScript;
  std::printf("FAIL seed %u: %s\n  replay: norza95 --headless --keys-file=%s\n", currentSeed, why.c_str(),
              file.c_str());
  std::fflush(stdout);
  return file;
}

void onHang(int) {
  // A game that neither ends nor polls within its time: save it and stop.
  save("no end and no key poll within the time limit");
  std::_Exit(1);
}

}  // namespace

constexpr char kUsage[] =
    "Usage: soak [--first-seed S] [--games N] [--keys K] [--save DIR]\n"
    "Plays N headless games (default 100) of K random keys each (default 3000),\n"
    "seeded S, S+1, ... (default 1); a failing game is saved in DIR (default .)\n"
    "as its key script. Exits 1 when a game failed, 2 for a bad option.\n";

// A whole number in [min, max], in decimal digits only.
static bool parseCount(const char* text, unsigned long long min, unsigned long long max, unsigned long long& value) {
  if (!*text) return false;
  value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned>(*p - '0');
    if (value > max) return false;
  }
  return value >= min;
}

int main(int argc, char** argv) {
  std::uint32_t first = 1;
  int games = 100, keys = 3000;
  auto refuse = [](const std::string& why) {
    std::fprintf(stderr, "soak: %s (try --help)\n", why.c_str());
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option != "--first-seed" && option != "--games" && option != "--keys" && option != "--save") {
      return refuse("unknown option '" + option + "'");
    }
    if (i + 1 >= argc) return refuse("option " + option + " needs a value");
    const char* value = argv[++i];
    unsigned long long n = 0;
    if (option == "--save") {
      if (!*value) return refuse("option --save needs a value");
      saveDir = value;
    } else if (option == "--first-seed") {
      if (!parseCount(value, 0, 0xFFFFFFFFull, n))
        return refuse("--first-seed wants 0..4294967295, not '" + std::string(value) + "'");
      first = static_cast<std::uint32_t>(n);
    } else if (!parseCount(value, 1, 100'000'000, n)) {
      return refuse(option + " wants 1..100000000, not '" + std::string(value) + "'");
    } else if (option == "--games") {
      games = static_cast<int>(n);
    } else {
      keys = static_cast<int>(n);
    }
  }
  std::signal(SIGALRM, onHang);
  int failures = 0, graded = 0;
  for (int g = 0; g < games; ++g) {
    currentSeed = first + static_cast<std::uint32_t>(g);
    // The clock's start stands in the script, so that a saved game replays.
    currentScript = test::makeGameScript(currentSeed, keys);
    game::resetTables();
    console::SessionOptions options;
    options.script = console::parseKeyScript(currentScript);
    console::startUp(options, console::makeHeadlessPlatform());
    ::alarm(120);
    console::runProgram(game::programStart);
    ::alarm(0);
    console::EndReason end = console::run().endReason;
    std::string why;
    if (end == console::EndReason::RuntimeError) {
      why = "runtime error " + std::to_string(console::run().errorCode) + " at line " +
            std::to_string(console::run().errorLine);
    } else if (end == console::EndReason::ScriptEnded || end == console::EndReason::EndProgram) {
      why = test::brokenRule();
    }
    if (grade) ++graded;
    console::shutdown();
    if (!why.empty()) {
      save(why);
      ++failures;
    }
  }
  std::printf("%d games from seed %u: %d failed, %d reached a result\n", games, first, failures, graded);
  return failures == 0 ? 0 : 1;
}
