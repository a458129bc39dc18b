// norza95: parses the command line, starts the runtime, runs the game and
// writes what the run was asked to leave behind.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/kept_game.h"
#include "app/options.h"
#include "app/state_dump.h"
#include "console/os.h"
#include "console/session.h"
#include "game/icon.h"
#include "game/start.h"

namespace {

bool writeFile(const std::string& path, const std::function<std::string()>& content) {
  try {
    console::writeOutputFile(path, content());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norza95: %s\n", e.what());
    return false;
  }
}

// The dumps are written however the run ended.
bool writeDumps(const app::Options& options) {
  bool ok = true;
  if (!options.dumpText.empty()) ok &= writeFile(options.dumpText, console::textDump);
  if (!options.dumpState.empty()) ok &= writeFile(options.dumpState, app::stateDumpJson);
  if (!options.record.empty()) ok &= writeFile(options.record, console::recordedScript);
  if (!options.screenshot.empty()) ok &= writeFile(options.screenshot, console::screenshotPng);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The signals are taken before anything else runs: an end signal while the
  // key script is read or the window opens ends the run as a close, with its
  // outputs, and a fault then is reported (the run names the record's folder
  // later). A reader of stderr or of an output FIFO that went away, or a
  // file-size limit, is no reason to die: the write fails, and a failed write
  // to stderr is nothing to report.
  console::os::installEndSignals();
  console::os::installFaultHandler(std::nullopt);
  console::os::letWritesFail();
  // Windows hands over its arguments as UTF-16 and its streams in text mode:
  // the arguments as UTF-8, the streams binary.
  console::os::setUpStandardStreams();
  const std::vector<std::string> arguments = console::os::programArguments(argc, argv);
  app::Options options;
  try {
    options = app::parseOptions(arguments.empty() ? arguments
                                                  : std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (!options.help && !options.version) app::checkOutputs(options);
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "norza95: %s\n", e.message.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(app::kVersion, stdout);
    return 0;
  }

  // A continued game's keys come before the script's. (An end signal while
  // it is checked ends the run below at its first statement, as at a close.)
  app::KeptStart kept = app::keptStart(options);
  console::SessionOptions session =
      app::sessionOptions(options, arguments.empty() ? "norza95" : arguments.front(), &kept);
  options.window.iconSize = 64;
  options.window.icon = game::battleshipIcon(options.window.iconSize);
  auto platform = options.headless ? console::makeHeadlessPlatform() : console::makeDesktopPlatform(options.window);
  // Without a window the start-up failure message has been shown; the exit
  // code stays 0 as for every other end of the program. The line on stderr
  // says the same in English, and why where that is known.
  if (!console::startUp(std::move(session), std::move(platform))) {
    const std::string problem = console::desktopWindowProblem();
    if (problem.empty()) {
      std::fputs(
          "norza95: no window could be opened (no display? is DISPLAY or WAYLAND_DISPLAY set?); "
          "--headless runs without one\n",
          stderr);
    } else {
      std::fprintf(stderr, "norza95: no window could be opened: %s; --headless runs without one\n", problem.c_str());
    }
    return 0;
  }

  console::runProgram(game::programStart);
  // How the program ends is decided; an end signal from here on only cuts
  // short an output that waits on a reader taking nothing.
  console::os::endUnderWay();
  bool dumped = writeDumps(options);
  int code = console::exitCode();
  console::shutdown();
  if (console::displayLostAtShutdown()) {
    std::fputs("norza95: the display went away; the run ended as at a close\n", stderr);
    return 1;
  }
  return dumped ? code : 1;
}
