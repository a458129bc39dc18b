// The translation of SDL key presses into the one-byte key codes the game
// reads. Takes SDL's key and modifier values as the plain integers they are
// (an SDL_Keycode, SDL_Keymod bits), so this header brings in no SDL.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

// The codes one press (or auto-repeat) of key gives with the modifier state
// mod: usually one, none for keys the game has no use for (function keys,
// lone modifiers, anything with Alt). keypadDigits makes the keypad give
// digits whatever NumLock says.
std::vector<std::uint8_t> translateKey(std::int32_t key, std::uint16_t mod, bool keypadDigits);

// Alt with either Enter: the full-screen toggle, which the game never sees.
bool isFullscreenToggle(std::int32_t key, std::uint16_t mod);

}  // namespace console
