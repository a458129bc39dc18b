# The install rules and the Debian package (CPack), included by the top
# CMakeLists.txt.
include(GNUInstallDirs)
install(TARGETS norza95 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES dist/norza95.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES dist/copyright README.md console/FONT-LICENSE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cmake --workflow --preset package` builds it from the
# release preset (stripped binaries, Depends from dpkg-shlibdeps).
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
