// The command line of norza95.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/keyscript.h"
#include "console/platform.h"

namespace app {

struct Options {
  bool headless = false;
  std::vector<console::ScriptStep> script;
  std::optional<int> clockSeconds;
  std::string screenshot, dumpText, dumpState, record;
  console::WindowOptions window;
  bool help = false, version = false;
};

struct UsageError {
  std::string message;  // one line, for stderr
};

// Parses argv[1..]; throws UsageError for a bad option or an unreadable or
// malformed key script.
Options parseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;
extern const char* const kVersion;

}  // namespace app
