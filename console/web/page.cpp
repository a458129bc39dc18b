// The web page's hooks for its program (app/main_web.cpp), declared in
// page.h: their JavaScript.
#include <emscripten.h>

#include "console/web/page.h"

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
