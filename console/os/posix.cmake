# The operating-system layer on POSIX systems (Linux): files, the data
# folder, local time, the end signals and the fault handler.
target_sources(norza_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_fault.cpp
)
