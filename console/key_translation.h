// The one set of key rules every desktop window uses: a key press, described
// without any window system's names, to the one-byte key codes the game
// reads. Each window maps its own key values onto Key (console/sdl_keys.cpp
// for SDL, console/win32/win32_keys.cpp for Win32), so the two give the same
// codes for the same press.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

enum class Key : std::uint8_t {
  Other,      // a key the game has no use for (function keys, lone modifiers)
  Character,  // a key that types a printable ASCII character: see KeyPress
  Space,
  Enter,
  Execute,
  Backspace,
  Tab,
  Escape,
  Clear,
  Home,
  Up,
  PageUp,
  Left,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  KeypadDivide,
  KeypadMultiply,
  KeypadMinus,
  KeypadPlus,
  KeypadEnter,
};

struct KeyMods {
  bool shift = false, ctrl = false, alt = false, capsLock = false, numLock = false;
};

struct KeyPress {
  Key key = Key::Other;
  // For Key::Character: what the key types without Shift on the user's
  // layout, letters in lower case ('a', '7', '@' on a layout with its own @
  // key).
  char character = 0;
  KeyMods mods;
};

// The codes a press (or auto-repeat) gives: letters in the case typed, Ctrl
// with a letter as its control code (Ctrl+C is 3, the break), the main rows'
// shifted characters as a US layout types them, the navigation keys (and the
// keypad without NumLock) as the cursor codes; nothing with Alt. keypadDigits
// makes the keypad give digits whatever NumLock says.
std::vector<std::uint8_t> keyCodesFor(const KeyPress& press, bool keypadDigits);

// Alt with either Enter: the full-screen toggle, which the game never sees.
bool togglesFullscreen(const KeyPress& press);

}  // namespace console
