// Win32's key-down messages through the shared key rules: the codes every
// press must give, as SDL's window gives them for the same press
// (tests/key_translation_test.cpp), with what only Win32 tells apart: the
// extended flag between the arrows and the keypad without NumLock, the
// layout's own character of a key, dead keys.
#include <gtest/gtest.h>

#include <vector>

#include "console/win32/win32_keys.h"

using namespace console;

namespace {

using Codes = std::vector<std::uint8_t>;

// The defaults let a case name just the modifiers it holds down.
struct Mods {
  bool shift = false, ctrl = false, alt = false, caps = false, num = false;
};

struct Win32Case {
  const char* what;
  // Ctrl+C goes by this code and not by the layout's character: 'C' arriving with 0x0421 still
  // gives 3.
  unsigned vk;
  // Tells apart keys that share a virtual key: 0x24 is Home when set and keypad 7 when clear. For
  // Return it makes no difference, as both Enter keys give 13.
  bool extended;
  // This is the character without modifiers; the key rules apply Shift afterwards, so '2' with
  // Shift must come out as '@'.
  std::uint32_t layoutCharacter;  // MapVirtualKey's answer
  Mods mods;
  // Makes the unextended navigation keys type digits: 0x24 then gives '7' in place of 11. Extended
  // keys ignore it, so the up arrow still gives 30.
  bool keypadDigits;
  // An empty list means that the press must give the game no code at all.
  Codes expected;
};

// MapVirtualKey sets the top bit for a dead key and leaves the accent in the low bits. The case
// below combines it with '^', so a translation that looked only at the low bits would wrongly type
// that character.
constexpr std::uint32_t kDead = 0x80000000u;

TEST(Win32Keys, KeyDownsGiveTheCodesOfTheSharedRules) {
  // Letters arrive as capitals even without Shift, so the case of the result comes from the
  // modifiers: Shift or Caps Lock alone gives a capital, both together cancel out, and 'M' with
  // both gives 'm'.
  const Win32Case cases[] = {
      {"letter", 'A', false, 'A', {}, false, {'a'}},
      {"shifted letter", 'Q', false, 'Q', {.shift = true}, false, {'Q'}},
      {"caps lock letter", 'Z', false, 'Z', {.caps = true}, false, {'Z'}},
      {"shift cancels caps lock", 'M', false, 'M', {.shift = true, .caps = true}, false, {'m'}},
      {"ctrl+c is the break", 'C', false, 'C', {.ctrl = true}, false, {3}},
      {"ctrl+c on a Cyrillic layout", 'C', false, 0x0421, {.ctrl = true}, false, {3}},
      {"alt+letter", 'X', false, 'X', {.alt = true}, false, {}},
      {"digit", '7', false, '7', {}, false, {'7'}},
      {"shift+2 as a US layout", '2', false, '2', {.shift = true}, false, {'@'}},
      {"minus (VK_OEM_MINUS)", 0xBD, false, '-', {}, false, {'-'}},
      {"shift+; (VK_OEM_1)", 0xBA, false, ';', {.shift = true}, false, {':'}},
      {"a layout's own @ key", 0xC0, false, '@', {}, false, {'@'}},
      {"a dead key", 0xDE, false, kDead | '^', {}, false, {}},
      {"a key typing no ASCII", 0xDB, false, 0x00FC, {}, false, {}},
      {"space", 0x20, false, ' ', {}, false, {' '}},
      {"return", 0x0D, false, '\r', {}, false, {13}},
      {"keypad enter (extended return)", 0x0D, true, '\r', {}, false, {13}},
      {"alt+return", 0x0D, false, '\r', {.alt = true}, false, {}},
      {"backspace", 0x08, false, 8, {}, false, {8}},
      {"tab", 0x09, false, 9, {}, false, {9}},
      {"escape", 0x1B, false, 27, {}, false, {27}},
      // The navigation block and the arrows carry the extended flag ...
      {"home", 0x24, true, 0, {.num = true}, false, {11}},
      {"shift+home", 0x24, true, 0, {.shift = true}, false, {12}},
      {"up", 0x26, true, 0, {}, false, {30}},
      {"page up", 0x21, true, 0, {}, false, {19}},
      {"left", 0x25, true, 0, {}, false, {29}},
      {"right", 0x27, true, 0, {}, false, {28}},
      {"end", 0x23, true, 0, {}, false, {21}},
      {"down", 0x28, true, 0, {}, false, {31}},
      {"page down", 0x22, true, 0, {}, false, {20}},
      {"insert", 0x2D, true, 0, {}, false, {18}},
      {"delete", 0x2E, true, 0, {}, false, {4}},
      {"up with keypad digits", 0x26, true, 0, {}, true, {30}},
      // ... the keypad without NumLock does not.
      {"kp 7", 0x24, false, 0, {}, false, {11}},
      {"shift+kp 7", 0x24, false, 0, {.shift = true}, false, {12}},
      {"kp 8", 0x26, false, 0, {}, false, {30}},
      {"kp 9", 0x21, false, 0, {}, false, {19}},
      {"kp 4", 0x25, false, 0, {}, false, {29}},
      {"kp 5 (clear)", 0x0C, false, 0, {}, false, {12}},
      {"kp 6", 0x27, false, 0, {}, false, {28}},
      {"kp 1", 0x23, false, 0, {}, false, {21}},
      {"kp 2", 0x28, false, 0, {}, false, {31}},
      {"kp 3", 0x22, false, 0, {}, false, {20}},
      {"kp 0", 0x2D, false, 0, {}, false, {18}},
      {"kp period", 0x2E, false, 0, {}, false, {4}},
      {"kp 7 with keypad digits", 0x24, false, 0, {}, true, {'7'}},
      {"kp 3 with keypad digits", 0x22, false, 0, {}, true, {'3'}},
      {"kp period with keypad digits", 0x2E, false, 0, {}, true, {'.'}},
      // Shift with NumLock on gives the navigation keys, unextended: the
      // digit all the same, as on Linux.
      {"shift+kp 9 with NumLock", 0x21, false, 0, {.shift = true, .num = true}, false, {'9'}},
      // The keypad with NumLock on.
      {"kp 0 numlock", 0x60, false, '0', {.num = true}, false, {'0'}},
      {"kp 7 numlock", 0x67, false, '7', {.num = true}, false, {'7'}},
      {"kp 9 numlock", 0x69, false, '9', {.num = true}, false, {'9'}},
      {"kp decimal numlock", 0x6E, false, '.', {.num = true}, false, {'.'}},
      {"kp divide", 0x6F, true, '/', {}, false, {'/'}},
      {"kp multiply", 0x6A, false, '*', {}, false, {'*'}},
      {"kp minus", 0x6D, false, '-', {}, false, {'-'}},
      {"kp plus", 0x6B, false, '+', {}, false, {'+'}},
      // Nothing for the game.
      {"f1", 0x70, false, 0, {}, false, {}},
      {"f10", 0x79, false, 0, {}, false, {}},
      {"left shift", 0xA0, false, 0, {.shift = true}, false, {}},
      {"caps lock", 0x14, false, 0, {.caps = true}, false, {}},
      {"alt+digit", '1', false, '1', {.alt = true}, false, {}},
  };
  for (const Win32Case& c : cases) {
    // The values are passed by position, so their order here must match the order of the fields in
    // KeyMods.
    const KeyMods mods{c.mods.shift, c.mods.ctrl, c.mods.alt, c.mods.caps, c.mods.num};
    // Translation runs in two stages: the Win32 message becomes a platform-neutral KeyPress, then
    // the shared rules turn that into codes. Only the second stage is told about keypadDigits.
    const KeyPress press = win32KeyPress(c.vk, c.extended, c.layoutCharacter, mods);
    // The whole list is compared, so a surplus code fails as surely as a missing one.
    EXPECT_EQ(keyCodesFor(press, c.keypadDigits), c.expected) << c.what;
    // A press may type or toggle full screen, but not both. Plain Return expects 13 and so must
    // not toggle; Alt+Return expects no code, which leaves it free to do so.
    EXPECT_FALSE(togglesFullscreen(press) && !c.expected.empty()) << c.what;
  }
}

// Both the modifier and the key count: Return fails to toggle without Alt or with Ctrl in its
// place, and Alt fails with the space bar. The extended flag, which marks the keypad's Enter, must
// not matter.
TEST(Win32Keys, OnlyAltWithEitherEnterTogglesFullScreen) {
  const KeyMods alt{.alt = true}, none{}, ctrl{.ctrl = true};
  EXPECT_TRUE(togglesFullscreen(win32KeyPress(0x0D, false, '\r', alt)));
  EXPECT_TRUE(togglesFullscreen(win32KeyPress(0x0D, true, '\r', alt)));
  EXPECT_FALSE(togglesFullscreen(win32KeyPress(0x0D, false, '\r', none)));
  EXPECT_FALSE(togglesFullscreen(win32KeyPress(0x0D, false, '\r', ctrl)));
  EXPECT_FALSE(togglesFullscreen(win32KeyPress(0x20, false, ' ', alt)));
}

}  // namespace
