// The translation of a browser's key events into the one-byte key codes the
// game reads, with the same rules as the desktop window: letters in the case
// typed, Ctrl with a letter as its control code, the navigation keys (and the
// keypad without NumLock) as the cursor codes, Alt and the function keys
// giving nothing. Plain strings in, so it is tested without a browser.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace console {

// A keydown event as the page sees it: KeyboardEvent.key (what the key types
// on the user's layout, or its name), KeyboardEvent.code (where it sits:
// "KeyC", "Numpad7") and the modifiers held.
struct WebKeyEvent {
  std::string_view key;
  std::string_view code;
  bool ctrl = false, shift = false, alt = false, meta = false;
};

struct WebKeyResult {
  std::vector<std::uint8_t> codes;  // for the key buffer, usually one or none
  // The page keeps the key from the browser (no copy on Ctrl+C, no scrolling
  // on Space or the arrows, no focus move on Tab). The browser's own
  // shortcuts (F5, F11, Ctrl+R, Ctrl+W, anything with Meta) stay its own.
  bool taken = false;
  bool fullscreenToggle = false;  // Alt+Enter, which the game never sees
};

// keypadDigits makes the keypad give digits whatever NumLock says. A browser
// tells NumLock by what the keypad key types: "7" with it on, "Home" off.
// The main row's digit keys give their digit without Shift on any layout.
WebKeyResult translateWebKey(const WebKeyEvent& event, bool keypadDigits);

}  // namespace console
