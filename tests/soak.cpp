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
#include <string>
#include <unistd.h>

#include "console/runtime.h"
#include "console/session.h"
#include "game/state.h"
#include "random_script.h"
#include "reset_game.h"

namespace {

using namespace game;

// What must hold of the tables whenever the game waits for a key. Returns
// the first broken rule, or "".
std::string brokenRule() {
  // Between games (the title, the options) the tables are cleared and there
  // is nothing to check.
  if (unitCount == 0 || Board[1][1] != Land) return "";
  int live[kBoardColumns][kBoardRows] = {};
  for (int s = 1; s <= unitCount; ++s) {
    const UnitSlot& u = UnitTable[s];
    if (u.defense < 1) continue;
    if (u.col < 1 || u.col > 46 || u.row < 1 || u.row > 17 || !isHex(u.col, u.row)) {
      return "unit " + std::to_string(s) + " off the hexes";
    }
    if (++live[u.col][u.row] > 1) return "two units on one hex at slot " + std::to_string(s);
    int expected = unitKindOf(s) == Submarine ? OccupantSub : OccupantShip;
    // Once the headquarters has fallen, every enemy attack phase ends by
    // drawing its ruin and setting its hex to plain sea again, over any unit
    // that stepped onto it since: that unit keeps playing without its mark.
    bool ruin = u.col == 44 && u.row == 9 && hqIntact == 0;
    if (Board[u.col][u.row] / 10 != expected && !ruin) {
      return "unit " + std::to_string(s) + "'s hex holds occupant " +
             std::to_string(Board[u.col][u.row] / 10);
    }
    if (u.attack < 0 || u.movesLeft < 0 || u.damage < 0 || u.damage > 2) {
      return "unit " + std::to_string(s) + " has a field out of range";
    }
  }
  for (int c = 0; c < kBoardColumns; ++c) {
    for (int r = 0; r < kBoardRows; ++r) {
      int occupant = Board[c][r] / 10;
      bool hq = c == 44 && r == 9 && hqIntact == 1;
      if (occupant != 0 && live[c][r] == 0 && !hq) {
        return "hex (" + std::to_string(c) + ", " + std::to_string(r) + ") holds an occupant but no unit";
      }
      int terrain = Board[c][r] % 10;
      if (Board[c][r] < 0 || occupant > 2 || !(terrain == 0 || terrain == 4 || terrain == 5 || terrain >= 7)) {
        return "element (" + std::to_string(c) + ", " + std::to_string(r) + ") holds " + std::to_string(Board[c][r]);
      }
    }
  }
  if (hqIntact == 1 && Board[44][9] != 15) return "the standing headquarters' hex is not 15";
  if (enemyCol < 1 || enemyCol > 46 || enemyRow < 1 || enemyRow > 17) return "the battleship is off the board";
  return "";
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
    // The clock's start stands in the script, so that a saved game replays.
    currentScript = test::makeGameScript(currentSeed, keys);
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
      why = brokenRule();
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
