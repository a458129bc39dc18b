# The operating-system layer on Windows: files, the error record in the
# registry, local time, the console's end events and the fault filter.
target_sources(norza_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_fault.cpp
)
target_link_libraries(norza_console PUBLIC shell32 ole32 advapi32)
