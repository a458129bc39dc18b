// How the program finds the window's module and its entry. Internal to
// console/ (the loader, window_loader.cpp, and the module itself).
#pragma once

#include "console/platform.h"

namespace console {

// The module's entry: a new platform with a real window, owned by the caller.
extern "C" Platform* norza95WindowPlatform(const WindowOptions* options);
inline constexpr const char* kWindowModuleEntry = "norza95WindowPlatform";

}  // namespace console
