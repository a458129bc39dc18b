// Key presses to key codes: letters and the main rows as on a US keyboard,
// the navigation keys (and the keypad without NumLock) as the control codes
// the game's cursor handling expects.
#include "console/key_translation.h"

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

int characterCode(char c, const KeyMods& mods) {
  if (c >= 'a' && c <= 'z') {
    if (mods.ctrl) return c - 'a' + 1;
    return mods.shift != mods.capsLock ? c - 'a' + 'A' : c;
  }
  if (c <= ' ' || c >= 0x7F) return kNone;
  if (const char* at = std::strchr(kUnshifted, c)) return mods.shift ? kShifted[at - kUnshifted] : *at;
  // Other layouts name some keys by characters a US keyboard gives only with
  // Shift (a Japanese keyboard's @ and : keys): those give their character.
  return c;
}

int keypadDigit(Key key) {
  switch (key) {
    case Key::Keypad0: return '0';
    case Key::Keypad1: return '1';
    case Key::Keypad2: return '2';
    case Key::Keypad3: return '3';
    case Key::Keypad4: return '4';
    case Key::Keypad5: return '5';
    case Key::Keypad6: return '6';
    case Key::Keypad7: return '7';
    case Key::Keypad8: return '8';
    case Key::Keypad9: return '9';
    case Key::KeypadPeriod: return '.';
    default: return kNone;
  }
}

// The keypad's digit keys without NumLock: the navigation key printed beside
// the digit.
Key keypadNavigation(Key key) {
  switch (key) {
    case Key::Keypad7: return Key::Home;
    case Key::Keypad8: return Key::Up;
    case Key::Keypad9: return Key::PageUp;
    case Key::Keypad4: return Key::Left;
    case Key::Keypad5: return Key::Clear;
    case Key::Keypad6: return Key::Right;
    case Key::Keypad1: return Key::End;
    case Key::Keypad2: return Key::Down;
    case Key::Keypad3: return Key::PageDown;
    case Key::Keypad0: return Key::Insert;
    case Key::KeypadPeriod: return Key::Delete;
    default: return key;
  }
}

int navigationCode(Key key, bool shift) {
  switch (key) {
    case Key::Clear: return kClear;
    case Key::Home: return shift ? kClear : kHome;
    case Key::Up: return kUp;
    case Key::PageUp: return kPageUp;
    case Key::Left: return kLeft;
    case Key::Right: return kRight;
    case Key::End: return kEnd;
    case Key::Down: return kDown;
    case Key::PageDown: return kPageDown;
    case Key::Insert: return kInsert;
    case Key::Delete: return kDelete;
    default: return kNone;
  }
}

int codeFor(const KeyPress& press, bool keypadDigits) {
  const KeyMods& mods = press.mods;
  if (mods.alt) return kNone;
  switch (press.key) {
    case Key::Character: return characterCode(press.character, mods);
    case Key::Space: return ' ';
    case Key::Enter:
    case Key::Execute:
    case Key::KeypadEnter: return kEnter;
    case Key::Backspace: return kBackspace;
    case Key::Tab: return kTab;
    case Key::Escape: return kEscape;
    case Key::KeypadDivide: return '/';
    case Key::KeypadMultiply: return '*';
    case Key::KeypadMinus: return '-';
    case Key::KeypadPlus: return '+';
    default: break;
  }
  if (const int digit = keypadDigit(press.key); digit != kNone) {
    if (keypadDigits || mods.numLock) return digit;
    return navigationCode(keypadNavigation(press.key), mods.shift);
  }
  return navigationCode(press.key, mods.shift);
}

}  // namespace

std::vector<std::uint8_t> keyCodesFor(const KeyPress& press, bool keypadDigits) {
  const int code = codeFor(press, keypadDigits);
  if (code == kNone) return {};
  return {static_cast<std::uint8_t>(code)};
}

bool togglesFullscreen(const KeyPress& press) {
  return (press.key == Key::Enter || press.key == Key::KeypadEnter) && press.mods.alt;
}

}  // namespace console
