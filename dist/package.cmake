# The install rules and the Debian package (CPack), included by the top
# CMakeLists.txt.
include(GNUInstallDirs)

# The program goes to bin under the prefix, as GNUInstallDirs has it; the
# release preset, which makes the Debian package, sets games, where Debian's
# policy wants the programs of games.
set(NORZA_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Where the program is installed, relative to the prefix (games in the Debian package)")

# The software centre's id: the reverse of the project's contact domain. The
# desktop entry and the metadata are named after it.
set(NORZA_APP_ID invalid.norza95.norza95)

# The manual page and the changelog, compressed as Debian wants them: gzip
# -9n, the best compression and no name or time in the header, so that the
# same text always gives the same bytes.
find_program(GZIP gzip REQUIRED)
set(NORZA_COMPRESSED_DOCS)
foreach(doc norza95.6 changelog)
  set(copy ${CMAKE_BINARY_DIR}/dist/${doc})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/dist/${doc} ${copy}
    COMMAND ${GZIP} -9nf ${copy}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dist/${doc}
    COMMENT "Compressing dist/${doc}")
  list(APPEND NORZA_COMPRESSED_DOCS ${copy}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${NORZA_COMPRESSED_DOCS})

# The scalable icon: the web page's SVG of the battleship's pattern, beside
# the PNG sizes in the icons folder.
add_executable(make_svg_icon tools/make_web_icon.cpp)
target_link_libraries(make_svg_icon PRIVATE norza_game)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons/scalable/apps/norza95.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/scalable/apps
  COMMAND make_svg_icon ${CMAKE_BINARY_DIR}/icons/scalable/apps/norza95.svg
  DEPENDS make_svg_icon
  COMMENT "Drawing the scalable icon")
add_custom_target(svg_icon ALL DEPENDS ${CMAKE_BINARY_DIR}/icons/scalable/apps/norza95.svg)

install(TARGETS norza95 RUNTIME DESTINATION ${NORZA_PROGRAM_DIR})
# A stripped install (the package's) also drops the compilers' notes in the
# .comment section, as Debian's own packages do.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NORZA_PROGRAM_DIR}/norza95\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
install(FILES dist/${NORZA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${NORZA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/dist/norza95.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME norza95)
install(FILES dist/copyright README.md console/data/FONT-LICENSE.txt ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cmake --workflow --preset package` builds it from the
# release preset (stripped binaries, Depends from dpkg-shlibdeps, and the
# window's libraries named below).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norza95)
set(CPACK_PACKAGE_VENDOR "the norza95 developers")
set(CPACK_PACKAGE_CONTACT "norza95 maintainers <maintainers@norza95.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "naval tactics game: sink the battleship before it reaches your headquarters")
set(CPACK_PACKAGE_DESCRIPTION "\
A single-player, turn-based naval tactics game from the 1990s, re-created
for today's desktops. A computer-controlled battleship enters a random hex
map from the west; cruisers, destroyers, carriers, submarine squadrons and
coastal forts must strip it of its weapons and sink it before it destroys
the headquarters in the east.

All text is Japanese. The game is played with the keyboard alone, in a
window that scales its 640 x 384 picture by whole pixels.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's libraries are loaded when a window opens, not linked, so
# dpkg-shlibdeps does not see them: SDL 2 with every function the window
# calls (console/sdl/sdl_library.h; all in Debian's SDL from 2.0.12 on), and
# the Xlib it brings, with XSetIOErrorExitHandler (libX11 1.7.0).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12), libx11-6 (>= 2:1.7.0)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
