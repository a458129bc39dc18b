# The packages for Windows players, from the windows preset:
#   cpack --preset windows   (or: cd build/windows && cpack)
# gives a portable zip (norza95.exe, the licences, a short read-me) and a
# 64-bit NSIS installer with a Start-menu entry and an uninstaller.
install(TARGETS norza95 RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES
  ${CMAKE_SOURCE_DIR}/console/data/FONT-LICENSE.txt
  ${CMAKE_CURRENT_LIST_DIR}/README.txt
  ${CMAKE_CURRENT_LIST_DIR}/THIRD-PARTY.txt
  DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS64)
set(CPACK_PACKAGE_NAME norza95)
set(CPACK_PACKAGE_VENDOR "the norza95 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "naval tactics game: sink the battleship before it reaches your headquarters")
set(CPACK_PACKAGE_FILE_NAME norza95-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY norza95)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY norza95)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The zip unpacks into a folder of its name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# A 64-bit installer: without this target the installer is a 32-bit
# program, which under a 64-bit Wine silently installs nothing.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME norza95)
set(CPACK_NSIS_DISPLAY_NAME norza95)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/norza95.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_LIST_DIR}/norza95.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME norza95.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES norza95 norza95)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
include(CPack)
