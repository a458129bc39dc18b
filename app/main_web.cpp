// norza95 in a web page: the page's URL parameters stand for the command
// line (?clock=HH:MM:SS, ?keys=SCRIPT, ?scale=N), the canvas for the window.
// The run ends as on the desktop; the page then says so and offers a restart.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "console/session.h"
#include "console/web/page.h"
#include "game/start.h"

namespace {

// The parameters the page understands, as the options they stand for.
std::vector<std::string> pageArguments() {
  std::vector<std::string> args;
  for (const char* name : {"clock", "keys", "scale"}) {
    char* value = norza_web_parameter(name);
    if (!value) continue;
    args.push_back(std::string("--") + name + "=" + value);
    std::free(value);
  }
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
  if (++emptyPolls == kSettledPolls) norza_web_poll_state(1, 1);
}

}  // namespace

int main() {
  app::Options options;
  try {
    options = app::parseOptions(pageArguments());
  } catch (const app::UsageError& e) {
    norza_web_state("failed", e.message.c_str());
    return 0;
  }

  console::SessionOptions session;
  session.programPath = "norza95";
  session.script = options.script;
  session.clockSeconds = options.clockSeconds;
  session.onKeyPoll = onKeyPoll;
  norza_web_state("running", "");
  if (!console::startUp(session, console::makeWebPlatform(options.window))) {
    norza_web_state("ended", "");
    return 0;
  }
  console::runProgram(game::programStart);
  console::shutdown();
  norza_web_state("ended", "");
  return 0;
}
