// Key presses to key codes: letters and the main rows as on a US keyboard,
// the navigation keys (and the keypad without NumLock) as the control codes
// the game's cursor handling expects.
#include "console/sdl/sdl_keys.h"

#include <SDL_keycode.h>

#include <cstring>

#include "console/key_codes.h"

namespace console {

namespace {

using namespace keycode;

constexpr int kNone = -1;

// The main-row digits and punctuation and what Shift makes of them on a US
// layout, position for position.
constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";
constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
static_assert(sizeof kUnshifted == sizeof kShifted);

int mainRowCode(SDL_Keycode key, bool shift) {
  if (key <= 0 || key > 0x7E) return kNone;
  const char* at = std::strchr(kUnshifted, static_cast<char>(key));
  if (!at) return kNone;
  return shift ? kShifted[at - kUnshifted] : *at;
}

int keypadCode(SDL_Keycode key, bool shift, bool digits) {
  switch (key) {
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_ENTER: return kEnter;
    default: break;
  }
  if (digits) {
    switch (key) {
      case SDLK_KP_0: return '0';
      case SDLK_KP_1: return '1';
      case SDLK_KP_2: return '2';
      case SDLK_KP_3: return '3';
      case SDLK_KP_4: return '4';
      case SDLK_KP_5: return '5';
      case SDLK_KP_6: return '6';
      case SDLK_KP_7: return '7';
      case SDLK_KP_8: return '8';
      case SDLK_KP_9: return '9';
      case SDLK_KP_PERIOD: return '.';
      default: return kNone;
    }
  }
  switch (key) {
    case SDLK_KP_7: return shift ? kClear : kHome;
    case SDLK_KP_8: return kUp;
    case SDLK_KP_9: return kPageUp;
    case SDLK_KP_4: return kLeft;
    case SDLK_KP_5: return kClear;
    case SDLK_KP_6: return kRight;
    case SDLK_KP_1: return kEnd;
    case SDLK_KP_2: return kDown;
    case SDLK_KP_3: return kPageDown;
    case SDLK_KP_0: return kInsert;
    case SDLK_KP_PERIOD: return kDelete;
    default: return kNone;
  }
}

int navigationCode(SDL_Keycode key, bool shift) {
  switch (key) {
    case SDLK_CLEAR: return kClear;
    case SDLK_HOME: return shift ? kClear : kHome;
    case SDLK_UP: return kUp;
    case SDLK_PAGEUP: return kPageUp;
    case SDLK_LEFT: return kLeft;
    case SDLK_RIGHT: return kRight;
    case SDLK_END: return kEnd;
    case SDLK_DOWN: return kDown;
    case SDLK_PAGEDOWN: return kPageDown;
    case SDLK_INSERT: return kInsert;
    case SDLK_DELETE: return kDelete;
    default: return kNone;
  }
}

int codeFor(SDL_Keycode key, std::uint16_t mod, bool keypadDigits) {
  if (mod & KMOD_ALT) return kNone;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;

  if (key >= SDLK_a && key <= SDLK_z) {
    if (ctrl) return key - SDLK_a + 1;
    return shift != caps ? key - SDLK_a + 'A' : key;
  }
  switch (key) {
    case SDLK_SPACE: return ' ';
    case SDLK_RETURN:
    case SDLK_EXECUTE: return kEnter;
    case SDLK_BACKSPACE: return kBackspace;
    case SDLK_TAB: return kTab;
    case SDLK_ESCAPE: return kEscape;
    default: break;
  }
  if (int code = mainRowCode(key, shift); code != kNone) return code;
  if (int code = navigationCode(key, shift); code != kNone) return code;
  if (int code = keypadCode(key, shift, keypadDigits || (mod & KMOD_NUM) != 0); code != kNone) {
    return code;
  }
  // Other layouts name some keys by characters a US keyboard gives only with
  // Shift (a Japanese keyboard's @ and : keys): those give their character.
  if (key > ' ' && key < 0x7F) return key;
  return kNone;
}

}  // namespace

std::vector<std::uint8_t> translateKey(std::int32_t key, std::uint16_t mod, bool keypadDigits) {
  const int code = codeFor(key, mod, keypadDigits);
  if (code == kNone) return {};
  return {static_cast<std::uint8_t>(code)};
}

bool isFullscreenToggle(std::int32_t key, std::uint16_t mod) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

}  // namespace console
