// The one-byte codes of the keys that type no character, as every window
// puts them into the key buffer: the cursor and editing keys (the keypad's
// too, without NumLock) and the control keys.
#pragma once

#include <cstdint>

namespace console::keycode {

inline constexpr std::uint8_t kBreak = 3;  // Ctrl+C
inline constexpr std::uint8_t kDelete = 4;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kHome = 11;
inline constexpr std::uint8_t kClear = 12;  // also Shift+Home
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kInsert = 18;
inline constexpr std::uint8_t kPageUp = 19;
inline constexpr std::uint8_t kPageDown = 20;
inline constexpr std::uint8_t kEnd = 21;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kRight = 28;
inline constexpr std::uint8_t kLeft = 29;
inline constexpr std::uint8_t kUp = 30;
inline constexpr std::uint8_t kDown = 31;

}  // namespace console::keycode
