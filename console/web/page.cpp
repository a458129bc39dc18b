// The web page's hooks for its program (app/main_web.cpp), declared in
// page.h: their JavaScript.
#include <emscripten.h>

#include "console/web/page.h"

// The JavaScript bodies below are not C++ and keep their own layout:
// clang-format would split === and !== into two tokens.
// clang-format off
// The value of the page's URL parameter name, or null when it is not given.
EM_JS(char*, norza_web_parameter, (const char* name, int* length), {
  var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  var size = lengthBytesUTF8(value) + 1;
  var buffer = _malloc(size);
  stringToUTF8(value, buffer, size);
  setValue(length, size - 1, 'i32');
  return buffer;
});

EM_JS(char*, norza_web_parameter_names, (), {
  var names = "";
  new URLSearchParams(window.location.search).forEach(function(value, name) { names += name + String.fromCharCode(10); });
  var size = lengthBytesUTF8(names) + 1;
  var buffer = _malloc(size);
  stringToUTF8(names, buffer, size);
  return buffer;
});

EM_JS(void, norza_web_state, (const char* state, const char* detail, const char* kind), {
  if (Module.page && Module.page.setState) {
    Module.page.setState(UTF8ToString(state), UTF8ToString(detail), UTF8ToString(kind));
  }
});

EM_JS(void, norza_web_screen_text, (const char* text), {
  if (Module.page && Module.page.screenText) Module.page.screenText(UTF8ToString(text));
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
