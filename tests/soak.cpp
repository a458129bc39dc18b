// Random play: many headless games from a seeded generator of key scripts,
// each checked when it ends. A failing game is saved as its key script, so
// that `norza95 --headless --keys-file=FILE` replays it.
//
//   soak [--first-seed S] [--games N] [--keys K] [--save DIR]
//
// Prints one line per failure and a summary; exits 1 when a game failed.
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

int main(int argc, char** argv) {
  std::uint32_t first = 1;
  int games = 100, keys = 3000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--first-seed")
      first = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
    else if (option == "--games")
      games = std::stoi(argv[i + 1]);
    else if (option == "--keys")
      keys = std::stoi(argv[i + 1]);
    else if (option == "--save")
      saveDir = argv[i + 1];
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
