# The desktop window on Windows: Win32 and GDI, and the key map onto the
# shared key rules.
add_library(norza_win32 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_keys.cpp
)
target_link_libraries(norza_win32 PUBLIC norza_console PRIVATE gdi32 user32 imm32 winmm)
