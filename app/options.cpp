/*
 * Turns the command line into an Options value, checks the output paths it names, and builds the
 * console session from it. Both mains go through parseOptions first, then keptStart, and then
 * sessionOptions, which joins the options with any continued game; the desktop main also runs
 * checkOutputs before keptStart. Whatever the user got wrong leaves here as a UsageError, the one
 * type the mains catch around parsing, so errors of the key script parser are converted to it.
 * Nothing is kept between calls, so the web main can parse a single argument just to test it.
 */
#include "app/options.h"

#include <iterator>
#include <utility>

#include "app/kept_game.h"
#include "console/os.h"
#include "console/session.h"

namespace app {

// The 16 MiB here and in readKeyScriptFile's message are written out by hand; they have to follow
// kMaxKeyScriptBytes when it changes.
const char* const kUsage =
    "Usage: norza95 [OPTION]...\n"
    "A naval tactics game: stop the battleship before it reaches your headquarters.\n"
    "\n"
    "  --headless            no window: an in-memory screen, virtual time, keys from the script\n"
    "  --keys=SCRIPT         a key script, as text (in a window its keys come first)\n"
    "  --keys-file=FILE      a key script, read from FILE (- for standard input; at most 16 MiB)\n"
    "  --clock=HH:MM:SS      start the clock at this time instead of the local time\n"
    "  --screenshot=FILE     when the run ends, write the window's picture as PNG\n"
    "  --dump-text=FILE      when the run ends, write the character screen as text\n"
    "  --dump-state=FILE     when the run ends, write the game's tables as JSON\n"
    "  --record=FILE         write every key read as a key script that replays the run\n"
    "  --continue            go on with the game kept from the last run in a window\n"
    "  --scale=N             show the picture at N times its size (default: fit the desktop)\n"
    "  --fullscreen          start in desktop full screen (Alt+Enter toggles it)\n"
    "  --keypad-digits       the numeric keypad gives digits whatever NumLock says\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Key scripts: every character is a key; {enter} {esc} {tab} {bs} {space} {ctrl-c}\n"
    "{key N} {wait N} {close} {lbrace} {time HH:MM:SS} are tokens; line breaks are ignored.\n"
    "{close N} and {ctrl-c N}: the window is closed, or Ctrl+C takes effect, N statements\n"
    "after the last keyboard poll (a record notes so where a run ended between two polls).\n"
    "SIGINT, SIGTERM and SIGHUP end a run as a close does: the outputs are written, exit 0.\n"
    "A game in a window is kept as it goes in $XDG_STATE_HOME/norza95 (~/.local/state/norza95)\n"
    "until it ends through N; --continue replays it unseen and hands the keyboard back.\n";

// versionNumber cuts the number out of this text, so it must stay a name without spaces, one
// space, the number and a line end.
const char* const kVersion = "norza95 4.0\n";

std::string versionNumber() {
  std::string v = kVersion;
  // In "norza95 4.0\n" the space is at 7, so eight characters go and "4.0\n" is left for the loop
  // below to trim. Without a space, npos + 1 wraps to 0 and nothing is erased.
  v.erase(0, v.find(' ') + 1);
  while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
  return v;
}

namespace {

// Seconds since midnight, or -1 for anything but exactly HH:MM:SS: "12:34:56" gives 43200 + 2040 +
// 56 = 45296, while "24:00:00" and "9:00:00" give -1.
int parseClock(const std::string& text) {
  auto two = [&](std::size_t at, int max) {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') {
      return -1;
    }
    int v = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return v <= max ? v : -1;
  };
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  int h = two(0, 23), m = two(3, 59), s = two(6, 59);
  if (h < 0 || m < 0 || s < 0) return -1;
  return h * 3600 + m * 60 + s;
}

// A key script file: a regular file, or standard input ("-", or a path that
// names it, such as /dev/stdin), of at most kMaxKeyScriptBytes. Anything
// else (a device, a FIFO of its own, a folder) is refused before it is read.
std::string readKeyScriptFile(const std::string& path) {
  const console::os::ReadOptions bounds{.limit = kMaxKeyScriptBytes, .standardInputByName = true};
  const console::os::ReadResult file =
      path == "-" ? console::os::readStandardInput(bounds) : console::os::readFile(path, bounds);
  switch (file.outcome) {
    case console::os::ReadOutcome::Read: return file.text;
    case console::os::ReadOutcome::TooLarge: throw UsageError{"key script file " + path + " is larger than 16 MiB"};
    case console::os::ReadOutcome::NotAFile:
      throw UsageError{"key script file " + path + " is not a regular file (use - for standard input)"};
    // An end signal came while the script was still coming: the run ends
    // as at a close before its first statement, which needs no script.
    case console::os::ReadOutcome::Interrupted: return "";
    // Only a failed read leaves the switch, for the throw below that adds the system's reason.
    case console::os::ReadOutcome::Failed: break;
  }
  throw UsageError{"cannot read key script file " + path + ": " + file.reason};
}

std::vector<console::ScriptStep> parseScript(const std::string& text) {
  try {
    return console::parseKeyScript(text);
  } catch (const console::KeyScriptError& e) {
    throw UsageError{e.what()};
  }
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  // Kept apart from o.script because --keys= with an empty script is allowed and still counts as
  // the one script given.
  bool haveScript = false;
  for (const std::string& arg : args) {
    // The "=" is part of the prefix, so --keys does not match --keys-file=F, and a bare --keys
    // falls through to the unknown option error. An empty value comes back as "", distinct from
    // nullopt.
    auto value = [&](const char* name) -> std::optional<std::string> {
      std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) != 0) return std::nullopt;
      return arg.substr(prefix.size());
    };
    // Dereferences v unchecked, so call it only in a branch where value() has matched.
    auto needValue = [&](const std::optional<std::string>& v, const char* name) {
      if (v->empty()) throw UsageError{std::string("option ") + name + " needs a value"};
    };
    auto oneScript = [&]() {
      if (haveScript) throw UsageError{"only one of --keys and --keys-file may be given"};
      haveScript = true;
    };
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--help") {
      // Only noted here: the remaining arguments are still parsed, so a bad one after --help ends
      // in a UsageError and no help is shown.
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--continue") {
      o.continueGame = true;
    } else if (arg == "--fullscreen") {
      o.window.fullscreen = true;
    } else if (arg == "--keypad-digits") {
      o.window.keypadDigits = true;
    } else if (auto v = value("--keys")) {
      oneScript();
      o.script = parseScript(*v);
    } else if (auto v = value("--keys-file")) {
      needValue(v, "--keys-file");
      // Comes before the read, so a second script is refused without consuming standard input.
      oneScript();
      o.script = parseScript(readKeyScriptFile(*v));
    } else if (auto v = value("--clock")) {
      int seconds = parseClock(*v);
      if (seconds < 0) throw UsageError{"--clock wants HH:MM:SS, not '" + *v + "'"};
      o.clockSeconds = seconds;
    } else if (auto v = value("--screenshot")) {
      needValue(v, "--screenshot");
      o.screenshot = *v;
    } else if (auto v = value("--dump-text")) {
      needValue(v, "--dump-text");
      o.dumpText = *v;
    } else if (auto v = value("--dump-state")) {
      needValue(v, "--dump-state");
      o.dumpState = *v;
    } else if (auto v = value("--record")) {
      needValue(v, "--record");
      o.record = *v;
    } else if (auto v = value("--scale")) {
      // Plain digits only: no blanks, no sign.
      int scale = 0;
      // Two characters at most keep the sum below 100, so it cannot overflow. "16" builds 1, then
      // 16; "08" passes as 8; "007", "+4" and an empty value are refused.
      bool digits = !v->empty() && v->size() <= 2;
      for (char c : *v) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) scale = scale * 10 + (c - '0');
      }
      if (!digits || scale < 1 || scale > 16) {
        throw UsageError{"--scale wants a whole number from 1 to 16, not '" + *v + "'"};
      }
      o.window.scale = scale;
    } else {
      throw UsageError{"unknown option '" + arg + "' (try --help)"};
    }
  }
  return o;
}

// Compares each path given with those before it in the table, so every pair is tested once. With
// --dump-text and --record on one file, the clash shows at i = 3, j = 1, and the message names
// --record first.
void checkOutputs(const Options& o) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--screenshot", &o.screenshot},
      {"--dump-text", &o.dumpText},
      {"--dump-state", &o.dumpState},
      {"--record", &o.record},
  };
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    const auto& [name, path] = outputs[i];
    if (path->empty()) continue;
    std::string problem = console::outputPathProblem(*path);
    if (!problem.empty()) throw UsageError{std::string(name) + ": " + problem};
    for (std::size_t j = 0; j < i; ++j) {
      const auto& [other, otherPath] = outputs[j];
      if (!otherPath->empty() && console::sameOutput(*path, *otherPath)) {
        throw UsageError{std::string(name) + " and " + other + " name the same file " + *path};
      }
    }
  }
}

console::SessionOptions sessionOptions(Options& options, std::string programPath, KeptStart* kept) {
  console::SessionOptions session;
  session.programPath = std::move(programPath);
  // Leaves options.script moved from, so a second session cannot be built from the same options;
  // the output paths and window settings stay for the caller, who uses them later.
  session.script = std::move(options.script);
  session.clockSeconds = options.clockSeconds;
  session.record = !options.record.empty();
  if (kept) {
    // A continued game's keys come before the script's, with the clock it
    // started with.
    session.script.insert(session.script.begin(), kept->replay.begin(), kept->replay.end());
    // Overrides --clock. When no game is continued, replay is empty and this is unset, so the
    // command line's script and clock stand.
    if (kept->clockSeconds) session.clockSeconds = kept->clockSeconds;
    session.kept = std::move(kept->kept);
  }
  return session;
}

}  // namespace app
