// The translation of SDL key presses into the one-byte key codes the game
// reads. Takes SDL's own key and modifier values, so this header brings in
// SDL_keycode.h (enumerations only; no SDL functions).
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <vector>

namespace console {

// The codes one press (or auto-repeat) of key gives with the modifier state
// mod (SDL_Keymod bits): usually one, none for keys the game has no use for
// (function keys, lone modifiers, anything with Alt). keypadDigits makes the
// keypad give digits whatever NumLock says.
std::vector<std::uint8_t> translateKey(SDL_Keycode key, std::uint16_t mod, bool keypadDigits);

// Alt with either Enter: the full-screen toggle, which the game never sees.
bool isFullscreenToggle(SDL_Keycode key, std::uint16_t mod);

}  // namespace console
