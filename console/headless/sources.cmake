# The headless platform (a screen in memory, virtual time): in every build.
target_sources(norza_console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/platform_headless.cpp)
