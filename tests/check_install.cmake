# Installs the build into a scratch prefix and checks what lands there.
set(prefix ${BUILD_DIR}/install-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/norza95 share/applications/norza95.desktop
             share/icons/hicolor/48x48/apps/norza95.png share/icons/hicolor/256x256/apps/norza95.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "missing from the installed tree: ${file}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is not installed (Debian's desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATE} ${prefix}/share/applications/norza95.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
file(REMOVE_RECURSE ${prefix})
