#include "console/win32/win32_keys.h"

namespace console {

namespace {

// The virtual-key codes used here (winuser.h's values).
enum : unsigned {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkExecute = 0x2B,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,
  kVk9 = 0x39,
  kVkA = 0x41,
  kVkZ = 0x5A,
  kVkNumpad0 = 0x60,
  kVkNumpad9 = 0x69,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
};

// The navigation keys of the keypad (NumLock off, or Shift held with it on)
// carry no extended flag; those of the separate block and the arrows do.
Key navigationKey(unsigned vk, bool extended) {
  switch (vk) {
    case kVkHome: return extended ? Key::Home : Key::Keypad7;
    case kVkUp: return extended ? Key::Up : Key::Keypad8;
    case kVkPrior: return extended ? Key::PageUp : Key::Keypad9;
    case kVkLeft: return extended ? Key::Left : Key::Keypad4;
    case kVkClear: return extended ? Key::Clear : Key::Keypad5;
    case kVkRight: return extended ? Key::Right : Key::Keypad6;
    case kVkEnd: return extended ? Key::End : Key::Keypad1;
    case kVkDown: return extended ? Key::Down : Key::Keypad2;
    case kVkNext: return extended ? Key::PageDown : Key::Keypad3;
    case kVkInsert: return extended ? Key::Insert : Key::Keypad0;
    case kVkDelete: return extended ? Key::Delete : Key::KeypadPeriod;
    default: return Key::Other;
  }
}

}  // namespace

KeyPress win32KeyPress(unsigned vk, bool extended, std::uint32_t layoutCharacter, const KeyMods& mods) {
  KeyPress press;
  press.mods = mods;
  if (vk >= kVkA && vk <= kVkZ) {
    // The letter keys' codes are Latin on every layout: Ctrl+C is the break
    // on a Cyrillic keyboard too.
    press.key = Key::Character;
    press.character = static_cast<char>('a' + (vk - kVkA));
    return press;
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) {
    press.key = static_cast<Key>(static_cast<unsigned>(Key::Keypad0) + (vk - kVkNumpad0));
    return press;
  }
  switch (vk) {
    case kVkSpace: press.key = Key::Space; return press;
    case kVkReturn: press.key = extended ? Key::KeypadEnter : Key::Enter; return press;
    case kVkExecute: press.key = Key::Execute; return press;
    case kVkBack: press.key = Key::Backspace; return press;
    case kVkTab: press.key = Key::Tab; return press;
    case kVkEscape: press.key = Key::Escape; return press;
    case kVkDecimal: press.key = Key::KeypadPeriod; return press;
    case kVkDivide: press.key = Key::KeypadDivide; return press;
    case kVkMultiply: press.key = Key::KeypadMultiply; return press;
    case kVkSubtract: press.key = Key::KeypadMinus; return press;
    case kVkAdd: press.key = Key::KeypadPlus; return press;
    default: break;
  }
  if (Key nav = navigationKey(vk, extended); nav != Key::Other) {
    press.key = nav;
    return press;
  }
  // The main rows and the layout's own keys: what they type unshifted, as
  // SDL names them. A dead key types nothing by itself.
  constexpr std::uint32_t kDeadKey = 0x80000000u;
  if ((layoutCharacter & kDeadKey) == 0 && layoutCharacter > ' ' && layoutCharacter < 0x7F) {
    char c = static_cast<char>(layoutCharacter);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    press.key = Key::Character;
    press.character = c;
    return press;
  }
  // A digit key whose layout types no ASCII character unshifted still names
  // its digit (the virtual key is the digit).
  if (vk >= kVk0 && vk <= kVk9 && layoutCharacter == 0) {
    press.key = Key::Character;
    press.character = static_cast<char>('0' + (vk - kVk0));
  }
  return press;
}

}  // namespace console
