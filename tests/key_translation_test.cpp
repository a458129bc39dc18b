// Key presses to the game's key codes, in the desktop window (SDL's keys and
// modifiers) and on the web page (the browser's key events): one table of
// keys, each with the codes it must give in every window it names. A key
// both windows have gives the same codes in both; the page also tells which
// keys it keeps from the browser.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "console/sdl/sdl_keys.h"
#include "console/web/web_keys.h"

using namespace console;

namespace {

using Codes = std::vector<std::uint8_t>;

// One key press as SDL reports it: the keycode, which names the key and not the character typed,
// plus the modifier bits held with it. Shift+1 is therefore SDLK_1 with KMOD_LSHIFT, and the '!'
// has to come from translateKey.
struct SdlPress {
  SDL_Keycode key;
  // An int because joining KMOD_ enumerators with | gives an int, which C++ does not convert back
  // to the enum by itself. The default lets a row without modifiers name the key alone, as in
  // SdlPress{SDLK_7}.
  int mod = KMOD_NONE;
};

// Builds a page event with the modifiers defaulted to not held. key is what the press typed or the
// name of its function, code is the physical place of the key. There is no argument for NumLock: a
// row states it through key, so Numpad7 with "7" is NumLock on and Numpad7 with "Home" is NumLock
// off.
WebKeyEvent web(const char* key, const char* code, bool ctrl = false, bool shift = false, bool alt = false,
                bool meta = false) {
  // The fields are filled by position, and the last four are all bools, so a changed order would
  // still compile while the rows tested the wrong modifiers.
  return WebKeyEvent{key, code, ctrl, shift, alt, meta};
}

// One row of the table below. Rows are filled by position, with {} for a window that has no such
// press to test, and only the last field may be left out.
struct KeyCase {
  // Names the row in the failure message and takes no part in the checks.
  const char* what;
  std::optional<SdlPress> sdl;     // the press in the desktop window, if it has the key
  std::optional<WebKeyEvent> web;  // the event on the page, if it has the key
  // Passed to both translators. It matters for the keypad with NumLock off: Numpad7 typing "Home"
  // gives 11 when this is false and '7' when it is true, while the separate Home key gives 11
  // either way.
  bool keypadDigits;
  // The full list of codes the press must give. Empty means that the game gets nothing, which is
  // itself checked, as for F1 or Alt with a letter.
  Codes expected;
  // Separate from expected, since a press can give a code and still be left to the browser: Ctrl+A
  // gives 1 with taken false, Ctrl+C gives 3 with taken true. It is compared only in rows that
  // have a page event.
  bool taken = false;  // the page keeps the event from the browser
};

// Runs each row through translateKey, translateWebKey or both, against the same expected codes, so
// the two translators cannot drift apart on a key they share. Alt+Return and Alt+keypad Enter have
// no page event here because the loop expects no full-screen toggle from any page row; the next
// test covers them on the page.
TEST(KeyTranslation, TheSameKeyGivesTheSameCodesInEveryWindow) {
  // Ctrl with a letter gives its place in the alphabet: a is 1, c is 3, z is 26. Codes are not
  // unique to a key, as Ctrl+R and Insert both give 18. The letter typed in the row for a layout
  // without Latin letters is a Cyrillic one that looks like c; a Latin c there would only repeat
  // the row above. On the main row an unshifted "&" at Digit1 gives '1' by its place, but with
  // Shift or Ctrl held the typed character counts, so "!" stays '!' and Ctrl with "&" gives '&'.
  const KeyCase cases[] = {
      // Letters, Ctrl and Alt.
      {"letter", SdlPress{SDLK_a}, web("a", "KeyA"), false, {'a'}, true},
      {"shifted letter", SdlPress{SDLK_q, KMOD_LSHIFT}, web("Q", "KeyQ", false, true), false, {'Q'}, true},
      {"caps lock letter", SdlPress{SDLK_z, KMOD_CAPS}, web("Z", "KeyZ"), false, {'Z'}, true},
      {"shift cancels caps lock",
       SdlPress{SDLK_m, KMOD_RSHIFT | KMOD_CAPS},
       web("m", "KeyM", false, true),
       false,
       {'m'},
       true},
      {"num lock leaves letters alone", SdlPress{SDLK_b, KMOD_NUM}, {}, false, {'b'}},
      {"ctrl+a", SdlPress{SDLK_a, KMOD_LCTRL}, web("a", "KeyA", true), false, {1}, false},
      {"ctrl+c is the break", SdlPress{SDLK_c, KMOD_RCTRL}, web("c", "KeyC", true), false, {3}, true},
      {"ctrl+c on a layout without Latin letters", {}, web("с", "KeyC", true), false, {3}, true},
      {"ctrl+shift+z", SdlPress{SDLK_z, KMOD_LCTRL | KMOD_LSHIFT}, web("Z", "KeyZ", true, true), false, {26}, false},
      {"ctrl+r stays the browser's reload", SdlPress{SDLK_r, KMOD_LCTRL}, web("r", "KeyR", true), false, {18}, false},
      {"ctrl+w stays the browser's", SdlPress{SDLK_w, KMOD_LCTRL}, web("w", "KeyW", true), false, {23}, false},
      {"ctrl+alt+c", SdlPress{SDLK_c, KMOD_LCTRL | KMOD_LALT}, web("c", "KeyC", true, false, true), false, {}},
      {"alt+letter", SdlPress{SDLK_x, KMOD_LALT}, web("x", "KeyX", false, false, true), false, {}},
      {"meta+c is the browser's copy", {}, web("c", "KeyC", false, false, false, true), false, {}},
      // The main rows, as a US layout types them.
      {"digit", SdlPress{SDLK_7}, web("7", "Digit7"), false, {'7'}, true},
      {"shift+1", SdlPress{SDLK_1, KMOD_LSHIFT}, web("!", "Digit1", false, true), false, {'!'}, true},
      {"shift+2", SdlPress{SDLK_2, KMOD_LSHIFT}, web("@", "Digit2", false, true), false, {'@'}, true},
      {"shift+6", SdlPress{SDLK_6, KMOD_LSHIFT}, web("^", "Digit6", false, true), false, {'^'}, true},
      {"shift+0", SdlPress{SDLK_0, KMOD_RSHIFT}, web(")", "Digit0", false, true), false, {')'}, true},
      {"minus", SdlPress{SDLK_MINUS}, web("-", "Minus"), false, {'-'}, true},
      {"shift+minus", SdlPress{SDLK_MINUS, KMOD_LSHIFT}, web("_", "Minus", false, true), false, {'_'}, true},
      {"shift+equals", SdlPress{SDLK_EQUALS, KMOD_LSHIFT}, web("+", "Equal", false, true), false, {'+'}, true},
      {"shift+[", SdlPress{SDLK_LEFTBRACKET, KMOD_LSHIFT}, web("{", "BracketLeft", false, true), false, {'{'}, true},
      {"shift+]", SdlPress{SDLK_RIGHTBRACKET, KMOD_LSHIFT}, web("}", "BracketRight", false, true), false, {'}'}, true},
      {"backslash", SdlPress{SDLK_BACKSLASH}, web("\\", "Backslash"), false, {'\\'}, true},
      {"shift+backslash",
       SdlPress{SDLK_BACKSLASH, KMOD_LSHIFT},
       web("|", "Backslash", false, true),
       false,
       {'|'},
       true},
      {"shift+;", SdlPress{SDLK_SEMICOLON, KMOD_LSHIFT}, web(":", "Semicolon", false, true), false, {':'}, true},
      {"quote", SdlPress{SDLK_QUOTE}, web("'", "Quote"), false, {'\''}, true},
      {"shift+quote", SdlPress{SDLK_QUOTE, KMOD_LSHIFT}, web("\"", "Quote", false, true), false, {'"'}, true},
      {"shift+comma", SdlPress{SDLK_COMMA, KMOD_LSHIFT}, web("<", "Comma", false, true), false, {'<'}, true},
      {"shift+period", SdlPress{SDLK_PERIOD, KMOD_LSHIFT}, web(">", "Period", false, true), false, {'>'}, true},
      {"shift+slash", SdlPress{SDLK_SLASH, KMOD_LSHIFT}, web("?", "Slash", false, true), false, {'?'}, true},
      {"shift+backquote",
       SdlPress{SDLK_BACKQUOTE, KMOD_LSHIFT},
       web("~", "Backquote", false, true),
       false,
       {'~'},
       true},
      {"caps lock leaves digits alone", SdlPress{SDLK_3, KMOD_CAPS}, web("3", "Digit3"), false, {'3'}, true},
      {"a layout's own @ key", SdlPress{SDLK_AT}, web("@", "BracketLeft"), false, {'@'}, true},
      {"space", SdlPress{SDLK_SPACE}, web(" ", "Space"), false, {32}, true},
      {"return", SdlPress{SDLK_RETURN}, web("Enter", "Enter"), false, {13}, true},
      {"execute", SdlPress{SDLK_EXECUTE}, web("Execute", ""), false, {13}, true},
      {"backspace", SdlPress{SDLK_BACKSPACE}, web("Backspace", "Backspace"), false, {8}, true},
      {"tab", SdlPress{SDLK_TAB}, web("Tab", "Tab"), false, {9}, true},
      {"escape", SdlPress{SDLK_ESCAPE}, web("Escape", "Escape"), false, {27}, true},
      {"alt+return", SdlPress{SDLK_RETURN, KMOD_LALT}, {}, false, {}},
      {"alt+keypad enter", SdlPress{SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM}, {}, false, {}},
      // The navigation keys, whatever NumLock says.
      {"clear", SdlPress{SDLK_CLEAR}, web("Clear", "NumpadClear"), false, {12}, true},
      {"home", SdlPress{SDLK_HOME, KMOD_NUM}, web("Home", "Home"), false, {11}, true},
      {"shift+home", SdlPress{SDLK_HOME, KMOD_LSHIFT}, web("Home", "Home", false, true), false, {12}, true},
      {"up", SdlPress{SDLK_UP}, web("ArrowUp", "ArrowUp"), false, {30}, true},
      {"page up", SdlPress{SDLK_PAGEUP}, web("PageUp", "PageUp"), false, {19}, true},
      {"left", SdlPress{SDLK_LEFT}, web("ArrowLeft", "ArrowLeft"), false, {29}, true},
      {"right", SdlPress{SDLK_RIGHT, KMOD_NUM}, web("ArrowRight", "ArrowRight"), false, {28}, true},
      {"end", SdlPress{SDLK_END}, web("End", "End"), false, {21}, true},
      {"down", SdlPress{SDLK_DOWN}, web("ArrowDown", "ArrowDown"), false, {31}, true},
      {"page down", SdlPress{SDLK_PAGEDOWN}, web("PageDown", "PageDown"), false, {20}, true},
      {"insert", SdlPress{SDLK_INSERT}, web("Insert", "Insert"), false, {18}, true},
      {"delete", SdlPress{SDLK_DELETE}, web("Delete", "Delete"), false, {4}, true},
      {"ctrl+right", SdlPress{SDLK_RIGHT, KMOD_LCTRL}, web("ArrowRight", "ArrowRight", true), false, {28}, false},
      // The keypad with NumLock on.
      {"kp 0 numlock", SdlPress{SDLK_KP_0, KMOD_NUM}, web("0", "Numpad0"), false, {'0'}, true},
      {"kp 7 numlock", SdlPress{SDLK_KP_7, KMOD_NUM}, web("7", "Numpad7"), false, {'7'}, true},
      {"kp 5 numlock", SdlPress{SDLK_KP_5, KMOD_NUM}, web("5", "Numpad5"), false, {'5'}, true},
      {"kp 9 numlock", SdlPress{SDLK_KP_9, KMOD_NUM}, web("9", "Numpad9"), false, {'9'}, true},
      {"kp period numlock", SdlPress{SDLK_KP_PERIOD, KMOD_NUM}, web(".", "NumpadDecimal"), false, {'.'}, true},
      {"kp divide numlock", SdlPress{SDLK_KP_DIVIDE, KMOD_NUM}, web("/", "NumpadDivide"), false, {'/'}, true},
      {"kp enter numlock", SdlPress{SDLK_KP_ENTER, KMOD_NUM}, web("Enter", "NumpadEnter"), false, {13}, true},
      // ... and with it off.
      {"kp 7", SdlPress{SDLK_KP_7}, web("Home", "Numpad7"), false, {11}, true},
      {"shift+kp 7", SdlPress{SDLK_KP_7, KMOD_LSHIFT}, web("Home", "Numpad7", false, true), false, {12}, true},
      {"kp 8", SdlPress{SDLK_KP_8}, web("ArrowUp", "Numpad8"), false, {30}, true},
      {"kp 9", SdlPress{SDLK_KP_9}, web("PageUp", "Numpad9"), false, {19}, true},
      {"kp 4", SdlPress{SDLK_KP_4}, web("ArrowLeft", "Numpad4"), false, {29}, true},
      {"kp 5", SdlPress{SDLK_KP_5}, web("Clear", "Numpad5"), false, {12}, true},
      {"kp 6", SdlPress{SDLK_KP_6}, web("ArrowRight", "Numpad6"), false, {28}, true},
      {"kp 1", SdlPress{SDLK_KP_1}, web("End", "Numpad1"), false, {21}, true},
      {"kp 2", SdlPress{SDLK_KP_2}, web("ArrowDown", "Numpad2"), false, {31}, true},
      {"kp 3", SdlPress{SDLK_KP_3}, web("PageDown", "Numpad3"), false, {20}, true},
      {"kp 0", SdlPress{SDLK_KP_0}, web("Insert", "Numpad0"), false, {18}, true},
      {"kp period", SdlPress{SDLK_KP_PERIOD}, web("Delete", "NumpadDecimal"), false, {4}, true},
      {"kp divide", SdlPress{SDLK_KP_DIVIDE}, web("/", "NumpadDivide"), false, {'/'}, true},
      {"kp multiply", SdlPress{SDLK_KP_MULTIPLY}, web("*", "NumpadMultiply"), false, {'*'}, true},
      {"kp minus", SdlPress{SDLK_KP_MINUS}, web("-", "NumpadSubtract"), false, {'-'}, true},
      {"kp plus", SdlPress{SDLK_KP_PLUS}, web("+", "NumpadAdd"), false, {'+'}, true},
      {"kp enter", SdlPress{SDLK_KP_ENTER}, web("Enter", "NumpadEnter"), false, {13}, true},
      // Keypad digits asked for: digits with NumLock off too, the other keys as they are.
      {"kp 7 digits", SdlPress{SDLK_KP_7}, web("Home", "Numpad7"), true, {'7'}, true},
      {"kp 0 digits", SdlPress{SDLK_KP_0}, web("Insert", "Numpad0"), true, {'0'}, true},
      {"kp 3 digits", SdlPress{SDLK_KP_3}, web("PageDown", "Numpad3"), true, {'3'}, true},
      {"kp period digits", SdlPress{SDLK_KP_PERIOD}, web("Delete", "NumpadDecimal"), true, {'.'}, true},
      {"home digits", SdlPress{SDLK_HOME}, web("Home", "Home"), true, {11}, true},
      {"up digits", SdlPress{SDLK_UP}, web("ArrowUp", "ArrowUp"), true, {30}, true},
      // The main row's digits by the key's place: layouts that type symbols
      // there without Shift (AZERTY, Czech) still give the digits.
      {"digit", SdlPress{SDLK_7}, web("7", "Digit7"), false, {'7'}, true},
      {"azerty 1 unshifted", {}, web("&", "Digit1"), false, {'1'}, true},
      {"azerty 2 unshifted", {}, web("é", "Digit2"), false, {'2'}, true},
      {"azerty 0 unshifted", {}, web("à", "Digit0"), false, {'0'}, true},
      {"azerty shift+1", {}, web("1", "Digit1", false, true), false, {'1'}, true},
      {"czech 3 unshifted", {}, web("š", "Digit3"), false, {'3'}, true},
      {"qwerty shift+1 types !", SdlPress{SDLK_1, KMOD_LSHIFT}, web("!", "Digit1", false, true), false, {'!'}, true},
      {"ctrl+azerty 1 as typed", {}, web("&", "Digit1", true), false, {'&'}, false},
      {"keypad digit is no main-row digit", {}, web("End", "Numpad1"), false, {21}, true},
      // Nothing for the game.
      {"f1", SdlPress{SDLK_F1}, web("F1", "F1"), false, {}},
      {"f5 stays the browser's", SdlPress{SDLK_F5}, web("F5", "F5"), false, {}},
      {"f11 stays the browser's", SdlPress{SDLK_F11}, web("F11", "F11"), false, {}},
      {"f12", SdlPress{SDLK_F12}, web("F12", "F12"), false, {}},
      {"left shift", SdlPress{SDLK_LSHIFT, KMOD_LSHIFT}, web("Shift", "ShiftLeft", false, true), false, {}},
      {"right ctrl", SdlPress{SDLK_RCTRL, KMOD_RCTRL}, web("Control", "ControlRight", true), false, {}},
      {"caps lock", SdlPress{SDLK_CAPSLOCK, KMOD_CAPS}, web("CapsLock", "CapsLock"), false, {}},
      {"left alt", SdlPress{SDLK_LALT, KMOD_LALT}, web("Alt", "AltLeft", false, false, true), false, {}},
      {"print screen", SdlPress{SDLK_PRINTSCREEN}, web("PrintScreen", "PrintScreen"), false, {}},
      {"unknown", SdlPress{SDLK_UNKNOWN}, web("Unidentified", ""), false, {}},
      {"alt+digit", SdlPress{SDLK_1, KMOD_RALT}, web("1", "Digit1", false, false, true), false, {}},
      {"alt+up", SdlPress{SDLK_UP, KMOD_LALT}, web("ArrowUp", "ArrowUp", false, false, true), false, {}},
      {"dead key", {}, web("Dead", "BracketLeft"), false, {}},
      {"non-ASCII character", {}, web("ü", "BracketLeft"), false, {}},
  };
  // The checks are EXPECT and not ASSERT, so a failing row is reported by its name and the rows
  // after it still run.
  for (const KeyCase& c : cases) {
    if (c.sdl) {
      // The modifiers are narrowed to 16 bits, the width SDL itself uses for them in a key event;
      // the KMOD_ values in the table all fit.
      EXPECT_EQ(translateKey(c.sdl->key, static_cast<std::uint16_t>(c.sdl->mod), c.keypadDigits), c.expected)
          << c.what << " (desktop)";
    }
    if (c.web) {
      // One call answers three questions about the event: the codes for the game, whether the page
      // keeps it, and whether it switches full screen.
      WebKeyResult result = translateWebKey(*c.web, c.keypadDigits);
      // Whole vectors are compared, so an extra code fails as well as a wrong or missing one.
      EXPECT_EQ(result.codes, c.expected) << c.what << " (page)";
      EXPECT_EQ(result.taken, c.taken) << c.what << " (page)";
      // Holds for each page row, those with Alt included: Alt with x, 1 or the up arrow gives no
      // code and must not switch full screen either.
      EXPECT_FALSE(result.fullscreenToggle) << c.what << " (page)";
    }
  }
}

// The desktop asks a separate function, isFullscreenToggle, while the page finds the toggle in the
// result of translateWebKey. That the desktop press gives no code is checked by the two Alt rows
// in the table above.
TEST(KeyTranslation, OnlyAltWithEnterTogglesFullScreenAndGivesNoKey) {
  EXPECT_TRUE(isFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  // Either Alt key counts, and NumLock being on must not hide it, so the modifiers cannot be
  // compared for equality with a single Alt bit.
  EXPECT_TRUE(isFullscreenToggle(SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(isFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  // Some modifier being held is not enough; it has to be Alt.
  EXPECT_FALSE(isFullscreenToggle(SDLK_RETURN, KMOD_LCTRL));
  EXPECT_FALSE(isFullscreenToggle(SDLK_SPACE, KMOD_LALT));

  // Both Enter keys report "Enter" as their key and differ only in code, so the toggle has to work
  // from either place.
  for (const char* code : {"Enter", "NumpadEnter"}) {
    WebKeyResult result = translateWebKey(web("Enter", code, false, false, true), false);
    EXPECT_TRUE(result.fullscreenToggle) << code;
    // Kept from the browser although it yields no code, unlike the table's rows without codes,
    // where taken is false.
    EXPECT_TRUE(result.taken) << code;
    EXPECT_TRUE(result.codes.empty()) << code;
  }
  // Without Alt this is the plain Enter that gives 13 in the table.
  EXPECT_FALSE(translateWebKey(web("Enter", "Enter"), false).fullscreenToggle);
  // Ctrl held along with Alt cancels the toggle on the page.
  EXPECT_FALSE(translateWebKey(web("Enter", "Enter", true, false, true), false).fullscreenToggle);
  // Alt with a key other than Enter, the page's counterpart of the SDLK_SPACE check above.
  EXPECT_FALSE(translateWebKey(web(" ", "Space", false, false, true), false).fullscreenToggle);
}

}  // namespace
