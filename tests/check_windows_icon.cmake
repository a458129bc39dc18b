# The Windows build's icon (dist/windows/norza95.ico, built into norza95.exe)
# is the one make_icons draws from the battleship's pattern today: redraw it
# with `make_icons --ico dist/windows/norza95.ico` when the pattern changes.
execute_process(COMMAND ${MAKE_ICONS} --ico ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_icons --ico failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not the icon make_icons draws (make_icons --ico ${COMMITTED})")
endif()
