# The operating-system layer in a web page (Emscripten): the same seam over
# the browser's file system and storage, and the page's fault report.
target_sources(norza_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_fault.cpp
)
