# The desktop window: SDL2, with the X11 helper for what SDL cannot tell. Its
# objects go into norza_sdl, which the tests and the window benchmark link
# into their programs, and into the window's module (norza95-window.so),
# which the program loads only when it opens a window: a run without one
# loads neither SDL nor what SDL needs. The module takes the runtime from
# the program that loads it (which exports its symbols for it).
add_library(norza_sdl_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/platform_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_window.cpp
)
set_target_properties(norza_sdl_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(norza_sdl_objects PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(norza_sdl_objects PUBLIC PkgConfig::SDL2 PkgConfig::X11)

add_library(norza_sdl STATIC $<TARGET_OBJECTS:norza_sdl_objects>)
target_link_libraries(norza_sdl PUBLIC norza_console PkgConfig::SDL2 PRIVATE PkgConfig::X11)

add_library(norza95_window MODULE ${CMAKE_CURRENT_LIST_DIR}/window_module.cpp $<TARGET_OBJECTS:norza_sdl_objects>)
set_target_properties(norza95_window PROPERTIES PREFIX "" OUTPUT_NAME norza95-window
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(norza95_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(norza95_window PRIVATE PkgConfig::SDL2 PkgConfig::X11)
