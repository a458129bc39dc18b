# The desktop window: SDL2, with the X11 helper for what SDL cannot tell.
# Neither library is linked: SDL is loaded when a window is about to open
# (sdl_library.cpp), and Xlib is found in the libX11 SDL brought along. Only
# their headers are needed here.
add_library(norza_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_window.cpp
)
target_link_libraries(norza_sdl PUBLIC norza_console)
# The headers of both, as their own libraries' users get them (system
# headers: their warnings are not ours), for norza_sdl and what includes its
# SDL headers (tests, benchmarks).
target_include_directories(norza_sdl SYSTEM PUBLIC ${SDL2_INCLUDE_DIRS} ${X11_INCLUDE_DIRS})
target_compile_options(norza_sdl PUBLIC ${SDL2_CFLAGS_OTHER} ${X11_CFLAGS_OTHER})
