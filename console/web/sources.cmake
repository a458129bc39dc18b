# The web page's platform: the canvas and the browser's key events.
target_sources(norza_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/platform_web.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_keys.cpp
)
