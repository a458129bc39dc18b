// The command line of norza95.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/keyscript.h"
#include "console/platform.h"
#include "console/session.h"

namespace app {

// The largest key script file read (no real script comes near it).
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;

struct Options {
  bool headless = false;
  std::vector<console::ScriptStep> script;
  std::optional<int> clockSeconds;
  std::string screenshot, dumpText, dumpState, record;
  console::WindowOptions window;
  bool help = false, version = false;
  bool continueGame = false;  // --continue: the kept game goes on
};

struct UsageError {
  std::string message;  // one line, for stderr
};

// Parses argv[1..]; throws UsageError for a bad option or an unreadable or
// malformed key script.
Options parseOptions(const std::vector<std::string>& args);

// Every output path can take its file and no two name the same one; throws
// UsageError otherwise. Run before anything starts.
void checkOutputs(const Options& options);

struct KeptStart;

// The session these options ask for, for a program started as programPath
// (argv[0]: the window's title comes from it), continuing the kept game
// that kept holds when it holds one (app/kept_game.h; its record is moved
// out, its lock stays with the caller). Both mains start their runs from it.
// The key script is moved out of options.
console::SessionOptions sessionOptions(Options& options, std::string programPath, KeptStart* kept = nullptr);

extern const char* const kUsage;
extern const char* const kVersion;
// The version alone ("4.0"), as the running record names it.
std::string versionNumber();

}  // namespace app
