// Win32's key-down messages to the shared key rules (console/key_translation.h).
// Takes the message's values as plain integers, so this header brings in no
// windows.h and the mapping is tested with tables.
#pragma once

#include <cstdint>

#include "console/key_translation.h"

namespace console {

// A WM_KEYDOWN or WM_SYSKEYDOWN: the virtual key, whether the extended-key
// flag (bit 24 of lParam) is set, which tells the arrows and the navigation
// block from the keypad without NumLock, and layoutCharacter, what the key
// types unshifted on the user's layout (MapVirtualKey's MAPVK_VK_TO_CHAR;
// bit 31 set for a dead key).
KeyPress win32KeyPress(unsigned virtualKey, bool extended, std::uint32_t layoutCharacter, const KeyMods& mods);

}  // namespace console
