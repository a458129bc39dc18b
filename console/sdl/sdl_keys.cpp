// SDL's key values to the shared key rules (console/key_translation.h).
#include "console/sdl/sdl_keys.h"

#include <SDL_keycode.h>

#include "console/key_translation.h"

namespace console {

namespace {

// Reduces an SDL key press to a KeyPress, a key plus modifier flags, and hands it to the shared
// rules, which decide the codes and the full-screen toggle. Both public functions build their
// KeyPress through pressOf, so they read a key and its modifiers identically. Nothing is kept
// between calls.
Key keyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_EXECUTE: return Key::Execute;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_CLEAR: return Key::Clear;
    case SDLK_HOME: return Key::Home;
    case SDLK_UP: return Key::Up;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_END: return Key::End;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_KP_0: return Key::Keypad0;
    case SDLK_KP_1: return Key::Keypad1;
    case SDLK_KP_2: return Key::Keypad2;
    case SDLK_KP_3: return Key::Keypad3;
    case SDLK_KP_4: return Key::Keypad4;
    case SDLK_KP_5: return Key::Keypad5;
    case SDLK_KP_6: return Key::Keypad6;
    case SDLK_KP_7: return Key::Keypad7;
    case SDLK_KP_8: return Key::Keypad8;
    case SDLK_KP_9: return Key::Keypad9;
    case SDLK_KP_PERIOD: return Key::KeypadPeriod;
    case SDLK_KP_DIVIDE: return Key::KeypadDivide;
    case SDLK_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDLK_KP_MINUS: return Key::KeypadMinus;
    case SDLK_KP_PLUS: return Key::KeypadPlus;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    default: break;
  }
  // SDL names a printable key by the character it types unshifted.
  if (key > ' ' && key < 0x7F) return Key::Character;
  // Function keys and lone modifiers land here, since SDL sets a high bit in their keycodes, and
  // so do letters beyond ASCII, such as 0xE9.
  return Key::Other;
}

// The character stays as unshifted: Shift+A arrives as 'a' with mods.shift set, so applying Shift
// or Caps Lock is left to the rules that read the KeyPress.
KeyPress pressOf(SDL_Keycode key, std::uint16_t mod) {
  KeyPress press;
  press.key = keyOf(key);
  // The cast loses nothing, because keyOf answers Character only for values from 0x21 to 0x7E.
  if (press.key == Key::Character) press.character = static_cast<char>(key);
  // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right key, so either one sets the
  // flag.
  press.mods.shift = (mod & KMOD_SHIFT) != 0;
  press.mods.ctrl = (mod & KMOD_CTRL) != 0;
  press.mods.alt = (mod & KMOD_ALT) != 0;
  press.mods.capsLock = (mod & KMOD_CAPS) != 0;
  press.mods.numLock = (mod & KMOD_NUM) != 0;
  return press;
}

}  // namespace

std::vector<std::uint8_t> translateKey(std::int32_t key, std::uint16_t mod, bool keypadDigits) {
  return keyCodesFor(pressOf(key, mod), keypadDigits);
}

bool isFullscreenToggle(std::int32_t key, std::uint16_t mod) { return togglesFullscreen(pressOf(key, mod)); }

}  // namespace console
