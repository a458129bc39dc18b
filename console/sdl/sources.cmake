# The desktop window: SDL2, with the X11 helper for what SDL cannot tell.
add_library(norza_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_window.cpp
)
target_link_libraries(norza_sdl PUBLIC norza_console PkgConfig::SDL2 PRIVATE PkgConfig::X11)
