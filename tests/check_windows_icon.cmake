# The Windows build's icon (dist/windows/norza95.ico, built into norza95.exe)
# is the one make_windows_icon draws from the battleship's pattern today:
# redraw it with `make_windows_icon dist/windows/norza95.ico` when the
# pattern changes.
execute_process(COMMAND ${MAKE_ICON} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_windows_icon failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not the icon make_windows_icon draws (make_windows_icon ${COMMITTED})")
endif()
