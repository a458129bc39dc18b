// norza95 in a web page: the page's URL parameters stand for the command
// line (?clock=HH:MM:SS, ?keys=SCRIPT, ?scale=N, ?keypad=digits, ?continue),
// the canvas for the window. The game is kept as it goes in the browser's
// storage, as a window keeps it on the desktop; ?continue goes on with it.
// The run ends as on the desktop, its last picture left on the canvas; the
// page then says so and offers a new run.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/kept_game.h"
#include "app/options.h"
#include "console/session.h"
#include "console/web/page.h"
#include "game/start.h"

namespace {

// The text of a string the page's hooks malloc'd (null: ""), freed.
std::string taken(char* value) {
  std::string text = value ? value : "";
  std::free(value);
  return text;
}

// A parameter's value as the page quotes it: a control character (which
// would end or garble the notice) as the key script's {key N} for it.
std::string shown(std::string_view value) {
  std::string text;
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    text += code < 0x20 || code == 0x7f ? "{key " + std::to_string(code) + "}" : std::string(1, c);
  }
  return text;
}

// A parameter of the page: the option it stands for and what the page says
// when its value cannot be used (the value follows it).
struct PageParameter {
  std::string_view name;
  std::string_view option;
  std::string_view wants;
};

constexpr PageParameter kParameters[] = {
    {"clock", "--clock=",
     "?clock= is the time the game's clock starts at, written HH:MM:SS (such as ?clock=12:00:00); it cannot be "},
    {"keys", "--keys=", "?keys= is a key script that plays the first keys of the game (write + as %2B); it cannot be "},
    {"scale",
     "--scale=", "?scale= is how many times its size the picture is shown, a whole number from 1 to 16; it cannot be "},
    {"keypad", "",
     "?keypad= is digits (the keypad types digits whatever NumLock says) or numlock (as NumLock says); it cannot "
     "be "},
};

// The options the page's parameters stand for. Throws app::UsageError with
// what the page says about each parameter it cannot use, in its own words.
std::vector<std::string> pageArguments() {
  std::vector<std::string> args;
  std::string problems;
  auto problem = [&problems](std::string_view text) {
    if (!problems.empty()) problems += ' ';
    problems += text;
  };
  for (const PageParameter& p : kParameters) {
    int length = 0;
    char* raw = norza_web_parameter(std::string(p.name).c_str(), &length);
    if (!raw) continue;
    const std::string value(raw, static_cast<std::size_t>(length));
    std::free(raw);
    std::string arg;
    if (p.name == "keypad") {
      if (value == "digits") {
        arg = "--keypad-digits";
      } else if (value != "numlock") {
        problem(std::string(p.wants) + "\"" + shown(value) + "\".");
      }
    } else {
      arg = std::string(p.option) + value;
      try {
        app::parseOptions({arg});
      } catch (const app::UsageError& e) {
        std::string text = std::string(p.wants) + "\"" + shown(value) + "\"";
        // A key script's own reason tells where it goes wrong.
        if (p.name == "keys") text += " (" + e.message + ")";
        problem(text + ".");
        arg.clear();
      }
    }
    if (!arg.empty()) args.push_back(arg);
  }
  const std::string names = taken(norza_web_parameter_names());
  for (std::size_t at = 0, end = 0; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string_view name(names.data() + at, end - at);
    // ?continue goes on with the kept game, whatever its value.
    if (name == "continue") {
      args.push_back("--continue");
      continue;
    }
    bool known = false;
    for (const PageParameter& p : kParameters) known = known || p.name == name;
    if (!known) {
      problem("The page takes no ?" + std::string(name) +
              "= (it takes ?clock=, ?keys=, ?scale=, ?keypad= and ?continue).");
    }
  }
  if (!problems.empty()) throw app::UsageError{problems};
  return args;
}

// Empty polls in a row, with the script used up, after which the page says
// the game is waiting for the player. Well below the 1500 polls after which a
// waiting prompt first changes (the blinking "Hit Any Key").
constexpr int kSettledPolls = 250;
int emptyPolls = 0;
bool scriptDone = false;

void onKeyPoll(bool keyWaiting) {
  if (keyWaiting) {
    emptyPolls = 0;
    norza_web_key_read();
    return;
  }
  if (emptyPolls >= kSettledPolls) return;
  if (!scriptDone) {
    if (!console::scriptUsedUp()) return;
    scriptDone = true;
    norza_web_poll_state(1, 0);
  }
  if (++emptyPolls == kSettledPolls) {
    // The game waits for the player: the page's text layer gets the screen.
    norza_web_screen_text(console::textDump().c_str());
    norza_web_poll_state(1, 1);
  }
}

}  // namespace

int main() {
  app::Options options;
  try {
    options = app::parseOptions(pageArguments());
  } catch (const app::UsageError& e) {
    norza_web_state("failed", e.message.c_str(), "parameters");
    return 0;
  }

  app::KeptStart kept = app::keptStart(options);
  console::SessionOptions session = app::sessionOptions(options, "norza95", &kept);
  session.onKeyPoll = onKeyPoll;
  norza_web_state("running", "", "");
  if (!console::startUp(session, console::makeWebPlatform(options.window))) {
    norza_web_state("ended", "", "");
    return 0;
  }
  console::runProgram(game::programStart);
  // The canvas keeps the program's last picture, and its text the screen's.
  console::presentLastPicture();
  norza_web_screen_text(console::textDump().c_str());
  console::shutdown();
  norza_web_state("ended", "", "");
  return 0;
}
