// The web page's key translation: the same codes as the desktop window for
// the same keys, and which keys the page keeps from the browser.
#include <gtest/gtest.h>

#include "console/web_keys.h"

using namespace console;

namespace {

using Codes = std::vector<std::uint8_t>;

// One key press and what must come of it. The codes and the taken flag are checked apart, because
// a key can give a code and still be left to the browser, as Ctrl+R does.
struct WebKeyCase {
  const char* what;
  WebKeyEvent event;
  bool keypadDigits;
  // Empty when the press gives the program no key.
  Codes expected;
  bool taken;
};

// The first argument is what the layout makes of the key, the second its physical place on the
// keyboard. The flags follow in the order ctrl, shift, alt, meta.
WebKeyEvent key(const char* k, const char* code, bool ctrl = false, bool shift = false, bool alt = false,
                bool meta = false) {
  return WebKeyEvent{k, code, ctrl, shift, alt, meta};
}

TEST(WebKeys, TranslationTable) {
  // Ctrl with a letter gives the letter's place in the alphabet: C is 3, R is 18, Z is 26. Only
  // Ctrl+C among these rows is taken. A layout without Latin letters still gives 3, found from the
  // physical KeyC. Keypad keys without NumLock arrive under their navigation names, and only the
  // code tells them from the real arrows; so with keypadDigits set, PageDown on Numpad3 becomes
  // '3' while ArrowUp on ArrowUp stays 30. Shift turns Home's 11 into 12 on either key.
  const WebKeyCase cases[] = {
      {"letter", key("a", "KeyA"), false, {'a'}, true},
      {"shifted letter", key("Q", "KeyQ", false, true), false, {'Q'}, true},
      {"digit", key("7", "Digit7"), false, {'7'}, true},
      {"shifted digit as the layout types it", key("!", "Digit1", false, true), false, {'!'}, true},
      {"space", key(" ", "Space"), false, {' '}, true},
      {"enter", key("Enter", "Enter"), false, {13}, true},
      {"keypad enter", key("Enter", "NumpadEnter"), false, {13}, true},
      {"backspace", key("Backspace", "Backspace"), false, {8}, true},
      {"tab", key("Tab", "Tab"), false, {9}, true},
      {"escape", key("Escape", "Escape"), false, {27}, true},
      {"ctrl+c is the break", key("c", "KeyC", true), false, {3}, true},
      {"ctrl+c on a layout without Latin letters", key("с", "KeyC", true), false, {3}, true},
      {"ctrl+shift+z", key("Z", "KeyZ", true, true), false, {26}, false},
      {"ctrl+r stays the browser's reload", key("r", "KeyR", true), false, {18}, false},
      {"ctrl+w stays the browser's", key("w", "KeyW", true), false, {23}, false},
      {"ctrl+alt+c", key("c", "KeyC", true, false, true), false, {}, false},
      {"alt+letter", key("x", "KeyX", false, false, true), false, {}, false},
      {"meta+c is the browser's copy", key("c", "KeyC", false, false, false, true), false, {}, false},
      {"F5", key("F5", "F5"), false, {}, false},
      {"F11", key("F11", "F11"), false, {}, false},
      {"lone shift", key("Shift", "ShiftLeft", false, true), false, {}, false},
      {"dead key", key("Dead", "BracketLeft"), false, {}, false},
      {"non-ASCII character", key("ü", "BracketLeft"), false, {}, false},
      {"keypad 7 with NumLock", key("7", "Numpad7"), false, {'7'}, true},
      {"keypad 7 without NumLock", key("Home", "Numpad7"), false, {11}, true},
      {"shift+keypad 7 without NumLock", key("Home", "Numpad7", false, true), false, {12}, true},
      {"keypad 5 without NumLock", key("Clear", "Numpad5"), false, {12}, true},
      {"keypad 8 without NumLock", key("ArrowUp", "Numpad8"), false, {30}, true},
      {"keypad 9 without NumLock", key("PageUp", "Numpad9"), false, {19}, true},
      {"keypad 4 without NumLock", key("ArrowLeft", "Numpad4"), false, {29}, true},
      {"keypad 6 without NumLock", key("ArrowRight", "Numpad6"), false, {28}, true},
      {"keypad 1 without NumLock", key("End", "Numpad1"), false, {21}, true},
      {"keypad 2 without NumLock", key("ArrowDown", "Numpad2"), false, {31}, true},
      {"keypad 3 without NumLock", key("PageDown", "Numpad3"), false, {20}, true},
      {"keypad 0 without NumLock", key("Insert", "Numpad0"), false, {18}, true},
      {"keypad point without NumLock", key("Delete", "NumpadDecimal"), false, {4}, true},
      {"keypad 3 as a digit when asked", key("PageDown", "Numpad3"), true, {'3'}, true},
      {"keypad point as a point when asked", key("Delete", "NumpadDecimal"), true, {'.'}, true},
      {"keypad digits leave the arrows alone", key("ArrowUp", "ArrowUp"), true, {30}, true},
      {"keypad divide", key("/", "NumpadDivide"), false, {'/'}, true},
      {"home", key("Home", "Home"), false, {11}, true},
      {"shift+home", key("Home", "Home", false, true), false, {12}, true},
      {"delete", key("Delete", "Delete"), false, {4}, true},
      {"page down", key("PageDown", "PageDown"), false, {20}, true},
  };
  // No row holds Alt+Enter, so a full-screen toggle from any of them is an error.
  for (const WebKeyCase& c : cases) {
    WebKeyResult result = translateWebKey(c.event, c.keypadDigits);
    EXPECT_EQ(result.codes, c.expected) << c.what;
    EXPECT_EQ(result.taken, c.taken) << c.what;
    EXPECT_FALSE(result.fullscreenToggle) << c.what;
  }
}

// Alt+Enter is the one press here that is taken yet gives no code: the table's rows with empty
// codes are all left to the browser.
TEST(WebKeys, AltEnterTogglesFullScreenAndGivesNoKey) {
  for (const char* code : {"Enter", "NumpadEnter"}) {
    // The fifth argument is alt. Both Enter keys send the same key text and differ only in their
    // code, so each must toggle.
    WebKeyResult result = translateWebKey(key("Enter", code, false, false, true), false);
    EXPECT_TRUE(result.fullscreenToggle) << code;
    EXPECT_TRUE(result.taken) << code;
    EXPECT_TRUE(result.codes.empty()) << code;
  }
  // Without Alt the same key is an ordinary Enter, which the table expects as code 13.
  EXPECT_FALSE(translateWebKey(key("Enter", "Enter"), false).fullscreenToggle);
}

}  // namespace
