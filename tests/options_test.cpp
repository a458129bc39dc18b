// The command line, parsed in the process: what each argument list asks for
// or the one line it is refused with, the session it starts, and the option
// list that --help and the README show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace fs = std::filesystem;

namespace {

// Everything an Options holds, one word per field that differs from the
// defaults, in a fixed order.
std::string describe(const app::Options& o) {
  std::vector<std::string> words;
  if (o.headless) words.push_back("headless");
  // An empty script adds no word, so --keys= describes the same as no argument at all.
  if (!o.script.empty()) {
    std::string keys = console::formatKeyScript(o.script);
    // Enter keys are written as {enter}, so removing the breaks loses no key: "12{enter}\n{wait
    // 3}\n" becomes "12{enter}{wait 3}".
    std::erase(keys, '\n');  // the line breaks it writes for editors
    words.push_back("keys=" + keys);
  }
  // Tests whether a clock was given, not its value, so midnight still shows as clock=0.
  if (o.clockSeconds) words.push_back("clock=" + std::to_string(*o.clockSeconds));
  if (!o.screenshot.empty()) words.push_back("screenshot=" + o.screenshot);
  if (!o.dumpText.empty()) words.push_back("dump-text=" + o.dumpText);
  if (!o.dumpState.empty()) words.push_back("dump-state=" + o.dumpState);
  if (!o.record.empty()) words.push_back("record=" + o.record);
  // 0 is the default for no scale given. It cannot clash with a real value, since the parser
  // accepts 1 to 16.
  if (o.window.scale != 0) words.push_back("scale=" + std::to_string(o.window.scale));
  if (o.window.fullscreen) words.push_back("fullscreen");
  if (o.window.keypadDigits) words.push_back("keypad-digits");
  if (o.help) words.push_back("help");
  if (o.version) words.push_back("version");
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The options, or "error: " and the usage error's line.
std::string parsed(const std::vector<std::string>& args) {
  // Other exception types pass through and fail the test. A mistake in a key script must therefore
  // reach the caller as a UsageError too, as the {nope} cases expect.
  try {
    return describe(app::parseOptions(args));
  } catch (const app::UsageError& e) {
    return "error: " + e.message;
  }
}

std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

// Gives each test a directory of its own for the files its arguments name, made before the test
// body and removed with its contents afterwards.
class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so tests of this class do not touch each
    // other's files.
    dir_ = fs::path(testing::TempDir()) /
           (std::string("norza-options-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Succeeds as well when the directory was left behind by a run that was cut short.
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name, const std::string& content) {
    // Binary mode keeps \r\n and \n exactly as given. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the caller gets the path.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

}  // namespace

TEST_F(OptionsTest, ArgumentListsGiveTheirOptionsOrTheirError) {
  // Mixes both kinds of line break. Neither gives a key, so the expected description runs the
  // script together as {time 10:00:07}17{enter}2.
  const std::string keys = file("run.keys", "{time 10:00:07}\n17{enter}\r\n2");
  const std::string empty = file("empty.keys", "");
  const std::string bad = file("bad.keys", "12\n{nope}");
  // A repeated --clock takes the last value, 02:00:00 or 7200 seconds, while a second key script
  // is refused whether it comes from --keys or --keys-file. Words come out in the order of
  // describe, not of the arguments: --version --headless gives "headless version". The text for
  // the missing file ends in the system's own wording for that error.
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"--headless"}, "headless"},
      {{"--keys=12{enter}{wait 3}"}, "keys=12{enter}{wait 3}"},
      {{"--keys="}, ""},
      {{"--keys-file=" + keys}, "keys={time 10:00:07}17{enter}2"},
      {{"--keys-file=" + empty}, ""},
      {{"--clock=00:00:00"}, "clock=0"},
      {{"--clock=23:59:59"}, "clock=86399"},
      {{"--clock=01:00:00", "--clock=02:00:00"}, "clock=7200"},
      {{"--screenshot=s.png", "--dump-text=t.txt", "--dump-state=s.json", "--record=r.keys"},
       "screenshot=s.png dump-text=t.txt dump-state=s.json record=r.keys"},
      {{"--scale=1"}, "scale=1"},
      {{"--scale=16", "--fullscreen", "--keypad-digits"}, "scale=16 fullscreen keypad-digits"},
      {{"--help"}, "help"},
      {{"--version", "--headless"}, "headless version"},
      // Refused, each with its one line.
      {{"--bogus"}, "error: unknown option '--bogus' (try --help)"},
      {{"headless"}, "error: unknown option 'headless' (try --help)"},
      {{"--headless=1"}, "error: unknown option '--headless=1' (try --help)"},
      {{"--keys"}, "error: unknown option '--keys' (try --help)"},
      {{"--keys=1", "--keys=2"}, "error: only one of --keys and --keys-file may be given"},
      {{"--keys=1", "--keys-file=" + keys}, "error: only one of --keys and --keys-file may be given"},
      {{"--keys={nope}"}, "error: key script: line 1, column 1: unknown token {nope}"},
      {{"--keys-file=" + bad}, "error: key script: line 2, column 1: unknown token {nope}"},
      {{"--keys-file="}, "error: option --keys-file needs a value"},
      {{"--keys-file=" + dir_.string()},
       "error: key script file " + dir_.string() + " is not a regular file (use - for standard input)"},
      {{"--keys-file=" + (dir_ / "missing").string()},
       "error: cannot read key script file " + (dir_ / "missing").string() + ": No such file or directory"},
      {{"--clock=24:00:00"}, "error: --clock wants HH:MM:SS, not '24:00:00'"},
      {{"--clock=12:60:00"}, "error: --clock wants HH:MM:SS, not '12:60:00'"},
      {{"--clock=12:00:60"}, "error: --clock wants HH:MM:SS, not '12:00:60'"},
      {{"--clock=1:00:00"}, "error: --clock wants HH:MM:SS, not '1:00:00'"},
      {{"--clock=12-00-00"}, "error: --clock wants HH:MM:SS, not '12-00-00'"},
      {{"--clock="}, "error: --clock wants HH:MM:SS, not ''"},
      {{"--screenshot="}, "error: option --screenshot needs a value"},
      {{"--dump-text="}, "error: option --dump-text needs a value"},
      {{"--dump-state="}, "error: option --dump-state needs a value"},
      {{"--record="}, "error: option --record needs a value"},
      {{"--scale=0"}, "error: --scale wants a whole number from 1 to 16, not '0'"},
      {{"--scale=17"}, "error: --scale wants a whole number from 1 to 16, not '17'"},
      {{"--scale=2x"}, "error: --scale wants a whole number from 1 to 16, not '2x'"},
      {{"--scale=-1"}, "error: --scale wants a whole number from 1 to 16, not '-1'"},
      {{"--scale="}, "error: --scale wants a whole number from 1 to 16, not ''"},
      // The first bad argument is the one reported.
      {{"--headless", "--scale=0", "--bogus"}, "error: --scale wants a whole number from 1 to 16, not '0'"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.args), c.expected) << joined(c.args);
}

TEST_F(OptionsTest, TheSessionCarriesTheScriptTheClockAndTheRecord) {
  // The steps column counts script steps, not characters: 12{wait 5} is two keys and one wait, so
  // 3. The clock 10:00:07 is 36000 + 7 = 36007 seconds.
  const struct {
    std::vector<std::string> args;
    std::size_t steps;
    std::optional<int> clock;
    bool record;
  } cases[] = {
      {{}, 0, std::nullopt, false},
      {{"--keys=12{wait 5}", "--clock=10:00:07"}, 3, 36007, false},
      {{"--headless", "--record=r.keys"}, 0, std::nullopt, true},
      {{"--dump-state=s.json", "--screenshot=s.png", "--dump-text=t"}, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    app::Options options = app::parseOptions(c.args);
    // Copied before sessionOptions receives the options, so the comparison below does not depend
    // on what that call leaves in them.
    const auto script = options.script;
    console::SessionOptions session = app::sessionOptions(options, "/usr/games/norza95");
    EXPECT_EQ(session.programPath, "/usr/games/norza95") << joined(c.args);
    EXPECT_EQ(session.script, script) << joined(c.args);
    EXPECT_EQ(session.script.size(), c.steps) << joined(c.args);
    EXPECT_EQ(session.clockSeconds, c.clock) << joined(c.args);
    // The session carries a yes or no, not the file name. Naming a dump or a screenshot must not
    // switch recording on.
    EXPECT_EQ(session.record, c.record) << joined(c.args);
    // Both hooks must be left unset by the command line, whatever the arguments in the table.
    EXPECT_FALSE(session.onKeyPoll) << joined(c.args);
    EXPECT_FALSE(session.onPause) << joined(c.args);
  }
}

namespace {

// Reads a file of the source tree whole, by a path relative to NORZA_SOURCE_DIR, which the build
// has to define. A file that cannot be opened gives an empty string and no error, so callers must
// check for that.
std::string readSource(const fs::path& relative) {
  std::ifstream in(fs::path(NORZA_SOURCE_DIR) / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every name in text that the pattern's first group matches.
std::set<std::string> namesIn(const std::string& text, const std::string& pattern) {
  std::set<std::string> names;
  // The iterators keep a pointer to the expression, so it has to be a named object that outlives
  // the loop.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

}  // namespace

// The options the parser knows are the string literals "--name" of its
// source; --help lists each on a line of its own, and the README and the
// manual page (when there is one) name each too.
TEST(OptionListTest, EveryOptionIsInTheHelpTheReadmeAndTheManual) {
  // The closing quote must follow the name directly, so a literal with more text in it, such as an
  // error message that mentions an option, is not taken for a name.
  const std::set<std::string> parsedNames = namesIn(readSource("app/options.cpp"), "\"(--[a-z][a-z-]*)\"");
  // Stops here if the source could not be read or its literals no longer fit the pattern. With an
  // empty set, the loops below would check nothing.
  ASSERT_GE(parsedNames.size(), 10u);
  // Counts a name only after a line break and exactly two blanks, so an option mentioned within
  // another one's description does not pass for an entry. Comparing whole sets catches a missing
  // entry as well as a leftover one.
  const std::set<std::string> helpNames = namesIn(app::kUsage, "\n  (--[a-z][a-z-]*)");
  EXPECT_EQ(helpNames, parsedNames);

  const std::string readme = readSource("README.md");
  ASSERT_FALSE(readme.empty());
  for (const std::string& name : parsedNames) {
    // Just the opening backquote is required, so that a value may follow the name inside the
    // quotes.
    EXPECT_NE(readme.find("`" + name), std::string::npos) << name << " is missing from README.md";
  }
  for (const char* manual : {"docs/norza95.6", "dist/norza95.6"}) {
    // A manual page absent from either place is skipped, not reported.
    if (!fs::exists(fs::path(NORZA_SOURCE_DIR) / manual)) continue;
    const std::string page = readSource(manual);
    for (const std::string& name : parsedNames) {
      // Manual page sources often write a hyphen as \-, which turns --dump-text into
      // \-\-dump\-text. The check below accepts this spelling or the plain one.
      const std::string escaped = std::regex_replace(name, std::regex("-"), "\\-");
      EXPECT_TRUE(page.find(escaped) != std::string::npos || page.find(name) != std::string::npos)
          << name << " is missing from " << manual;
    }
  }
}
