# The generated tables of the runtime: the font and the Shift-JIS mapping.
target_sources(norza_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/font_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sjis_table.cpp
)
