// Random play: many headless games from a seeded generator of key scripts,
// each checked when it ends. A failing game is saved as its key script, so
// that `norza95 --headless --keys-file=FILE` replays it.
//
//   soak [--first-seed S] [--games N] [--keys K] [--save DIR]
//
// Prints one line per failure and a summary; exits 1 when a game failed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "console/runtime.h"
#include "console/session.h"
#include "game/state.h"
#include "reset_game.h"
#include "table_invariants.h"

namespace {

using namespace game;

// Keys of every kind, mostly the ones the prompts take.
std::string makeScript(std::mt19937& rng, int keys) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string script;
  if (pick(8) == 0) {
    script += "2";  // the instruction pages first
    for (int i = 0; i < 11; ++i) script += static_cast<char>('a' + pick(26));
  }
  script += "1";
  script += static_cast<char>('0' + pick(10));  // game type, free placement with 6..9
  script += static_cast<char>('1' + pick(5));   // difficulty
  const char times[] = "0001112349";
  script += times[pick(10)];                    // message time, mostly short
  static const char* const kOther[] = {"{esc}", "{enter}", "{tab}", "{bs}", "{space}", "{key 30}",
                                       "{key 12}", "{key 200}", "x", "q", "!", "{lbrace}", "}"};
  for (int i = 0; i < keys; ++i) {
    int r = pick(100);
    if (r < 50) {
      script += "134679"[pick(6)];
    } else if (r < 60) {
      script += "05Zz28"[pick(6)];
    } else if (r < 75) {
      script += static_cast<char>('0' + pick(10));
    } else if (r < 82) {
      script += "YNyn"[pick(4)];
    } else if (r < 90) {
      // Long enough now and then for the timed waits to run out.
      script += "{wait " + std::to_string(pick(3) == 0 ? 20000 + pick(80000) : 1 + pick(200)) + "}";
    } else {
      script += kOther[pick(static_cast<int>(std::size(kOther)))];
    }
  }
  // One game in twenty is cut short by a closed window or Ctrl+C, between two keys.
  if (pick(20) == 0) {
    std::size_t at = script.size() * static_cast<std::size_t>(pick(100)) / 100;
    while (at < script.size() && script.find('{', at) > script.find('}', at)) ++at;
    script.insert(at, pick(2) ? "{close}" : "{ctrl-c}");
  }
  return script;
}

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

int main(int argc, char** argv) {
  std::uint32_t first = 1;
  int games = 100, keys = 3000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--first-seed") first = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
    else if (option == "--games") games = std::stoi(argv[i + 1]);
    else if (option == "--keys") keys = std::stoi(argv[i + 1]);
    else if (option == "--save") saveDir = argv[i + 1];
  }
  std::signal(SIGALRM, onHang);
  int failures = 0, graded = 0;
  for (int g = 0; g < games; ++g) {
    currentSeed = first + static_cast<std::uint32_t>(g);
    std::mt19937 rng(currentSeed);
    // The clock's start stands in the script, so that a saved game replays.
    std::string keysOfGame = makeScript(rng, keys);
    int clock = static_cast<int>(rng() % 86400);
    char time[32];
    std::snprintf(time, sizeof time, "{time %02d:%02d:%02d}", clock / 3600, clock / 60 % 60, clock % 60);
    currentScript = time + keysOfGame;
    test::resetGame();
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
    } else if (end == console::EndReason::ScriptEnded) {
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
