# The Windows program, norza95.exe: a program of the window subsystem that
# still writes --help, --version and its errors to the console it was started
# from; its C++ runtime and zlib linked in (the toolchain file), so it needs
# no DLL beside it. Its tests run under Wine (tests/windows/), its packages
# are a zip and an NSIS installer (dist/windows/package.cmake).
enable_language(RC)
set(NORZA_WINDOWS_DIST ${CMAKE_SOURCE_DIR}/dist/windows)
configure_file(dist/windows/norza95.rc.in ${CMAKE_BINARY_DIR}/norza95.rc @ONLY)
add_executable(norza95 WIN32
  app/kept_game.cpp
  app/main.cpp
  app/options.cpp
  ${CMAKE_BINARY_DIR}/norza95.rc
)
target_link_libraries(norza95 PRIVATE norza_state_dump norza_win32)
set_source_files_properties(${CMAKE_BINARY_DIR}/norza95.rc PROPERTIES
  OBJECT_DEPENDS "${NORZA_WINDOWS_DIST}/norza95.ico;${NORZA_WINDOWS_DIST}/norza95.manifest")

include(dist/windows/package.cmake)

include(CTest)
if(BUILD_TESTING)
  # Every test program runs under Wine, in a prefix of the build's own.
  set(NORZA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine_run.sh ${NORZA_WINE_PREFIX})
  add_subdirectory(tests/windows)
endif()
