// The desktop window of the Windows build (console/win32/platform_win32.cpp).
#pragma once

#include <memory>

#include "console/platform.h"

namespace console {

std::unique_ptr<Platform> makeWin32Platform(const WindowOptions& options);

}  // namespace console
