// UTF-8 and the UTF-16 of Windows' wide calls, for the Windows files of the
// runtime (console/os/win32*.cpp, console/win32/).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace console::os {

inline std::wstring widen(std::string_view utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered before it.
  if (utf8.empty()) return {};
  // With no output buffer the call only measures; since the length is passed, the input needs no
  // terminator and n counts none: the 3 bytes of 行 give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// Measures, then fills, as widen does; a failed measure gives an empty string, which a caller
// cannot tell from empty input.
inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    // Must keep the same code page, flags and input as the measuring call, or n would no longer
    // fit the result.
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  }
  return utf8;
}

}  // namespace console::os
