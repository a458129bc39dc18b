# Installs the build into a scratch prefix and checks what lands there: the
# program, the desktop entry and the software centre's metadata (both valid),
# the icons, the manual page (shown by man without a warning) and the
# changelog.
set(prefix ${BUILD_DIR}/install-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(app_id invalid.norza95.norza95)
set(files ${PROGRAM_DIR}/norza95 share/applications/${app_id}.desktop share/metainfo/${app_id}.metainfo.xml
          share/icons/hicolor/scalable/apps/norza95.svg share/man/man6/norza95.6.gz
          share/doc/norza95/changelog.gz share/doc/norza95/copyright share/lintian/overrides/norza95)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND files share/icons/hicolor/${size}x${size}/apps/norza95.png)
endforeach()
foreach(file ${files})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "missing from the installed tree: ${file}")
  endif()
endforeach()

# Runs a checker that must succeed and print nothing.
function(check_silent what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${what}: ${result}\n${out}")
  endif()
endfunction()

find_program(VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(MAN man)
if(NOT VALIDATE OR NOT APPSTREAMCLI OR NOT MAN)
  message(FATAL_ERROR "desktop-file-validate, appstreamcli or man is not installed "
                      "(Debian's desktop-file-utils, appstream, man-db; tools/install-deps.sh test)")
endif()
check_silent(desktop-file-validate ${VALIDATE} ${prefix}/share/applications/${app_id}.desktop)

# The metadata with the desktop entry it names. The validator does not know
# the .invalid domain of the id and says so as an info, lowered here to a
# pedantic note; anything else fails.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --strict --override=cid-maybe-not-rdns=pedantic ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree: ${result}\n${out}")
endif()

# The page as man shows it: warnings from man or groff fail.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                        ${MAN} --warnings -E UTF-8 -l -Tutf8 ${prefix}/share/man/man6/norza95.6.gz
                RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "" OR NOT page MATCHES "NORZA95\\(6\\)")
  message(FATAL_ERROR "man -l norza95.6.gz: ${result}\n${errors}")
endif()
file(REMOVE_RECURSE ${prefix})
