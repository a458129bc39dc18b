// norza95 in a web page: the page's URL parameters stand for the command
// line (?clock=HH:MM:SS, ?keys=SCRIPT, ?scale=N), the canvas for the window.
// The run ends as on the desktop; the page then says so and offers a restart.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "console/session.h"
#include "game/start.h"

namespace {

// The JavaScript bodies below are not C++ and keep their own layout:
// clang-format would split === and !== into two tokens.
// clang-format off
// The value of the page's URL parameter name, or null when it is not given.
EM_JS(char*, norza_web_parameter, (const char* name), {
  var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  var size = lengthBytesUTF8(value) + 1;
  var buffer = _malloc(size);
  stringToUTF8(value, buffer, size);
  return buffer;
});

EM_JS(void, norza_web_state, (const char* state, const char* detail), {
  if (Module.page && Module.page.setState) Module.page.setState(UTF8ToString(state), UTF8ToString(detail));
});

// What the page tells about the keyboard, for the player's status and for the
// browser test: keysRead counts the keys the game has read; scriptDone, that
// the key script is used up; waiting, that the game has since polled the
// keyboard kSettledPolls times in a row and found nothing.
EM_JS(void, norza_web_key_read, (), {
  if (!Module.page) return;
  Module.page.keysRead = (Module.page.keysRead || 0) + 1;
  Module.page.waiting = false;
});

EM_JS(void, norza_web_poll_state, (int scriptDone, int waiting), {
  if (!Module.page) return;
  Module.page.scriptDone = scriptDone !== 0;
  Module.page.waiting = waiting !== 0;
});
// clang-format on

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

  console::SessionOptions session = app::sessionOptions(options, "norza95");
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
