# The web page: norza95 built with Emscripten for a browser, on the canvas
# platform (console/web/) instead of SDL, without libpng (the page writes no
# screenshots). Included by the top CMakeLists.txt after the libraries, in
# place of the desktop's program; `cmake --preset web` selects it.
#
# The result is a static folder, ${CMAKE_BINARY_DIR}/site: index.html,
# norza95.js, norza95.wasm, the icon, the service worker and the manifest,
# each beside its compressed copies, for any web server.

set(site ${CMAKE_BINARY_DIR}/site)

# The page's hooks (console/web/page.cpp) are JavaScript the program imports:
# linked with it, as a library would never pull them in.
add_executable(norza95 app/kept_game.cpp app/main_web.cpp app/options.cpp console/web/page.cpp)
target_link_libraries(norza95 PRIVATE norza_game)
set_target_properties(norza95 PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
target_link_options(norza95 PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sEXIT_RUNTIME=0)

# The icon, drawn from the battleship's pattern by a tool run under node.
add_executable(make_web_icon tools/make_web_icon.cpp)
target_link_libraries(make_web_icon PRIVATE norza_game)
target_link_options(make_web_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS -sWASM_ASYNC_COMPILATION=0)
add_custom_command(
  OUTPUT ${site}/norza95.svg
  COMMAND make_web_icon ${site}/norza95.svg
  DEPENDS make_web_icon
  COMMENT "Drawing the web page's icon")

# The page, its service worker (offline play) and its manifest (installing).
set(page_files index.html sw.js manifest.webmanifest)
set(page_outputs)
foreach(file ${page_files})
  list(APPEND page_outputs ${site}/${file})
  add_custom_command(
    OUTPUT ${site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${file} ${site}/${file}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${file})
endforeach()

# Each file also compressed (FILE.gz, FILE.br), for servers that send those.
set(site_files ${page_files} norza95.svg norza95.js norza95.wasm)
set(site_compressed)
foreach(file ${site_files})
  list(APPEND site_compressed ${site}/${file}.gz ${site}/${file}.br)
endforeach()
add_custom_command(
  OUTPUT ${site_compressed}
  COMMAND ${NODE_JS_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/compress-site.mjs ${site} ${site_files}
  # norza95.wasm comes with norza95.js, the target's own output.
  DEPENDS ${page_outputs} ${site}/norza95.svg norza95 ${CMAKE_CURRENT_SOURCE_DIR}/tools/compress-site.mjs
  COMMENT "Compressing the web page's files")

add_custom_target(site ALL DEPENDS ${page_outputs} ${site}/norza95.svg ${site_compressed})

# For the browser test of the error record: a program that makes one runtime
# error, on a copy of the page.
add_executable(error_probe tests/web/error_probe.cpp)
target_link_libraries(error_probe PRIVATE norza_console)
set_target_properties(error_probe PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
target_link_options(error_probe PRIVATE -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                    -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=0)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html probe_page)
string(REPLACE "norza95.js" "error_probe.js" probe_page "${probe_page}")
string(REPLACE "norza95.wasm" "error_probe.wasm" probe_page "${probe_page}")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/probe/index.html CONTENT "${probe_page}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html)
add_custom_target(probe ALL DEPENDS error_probe)

# The browser test: the page in Debian's chromium against the desktop
# program's --headless screenshots (the default preset's build).
set(NORZA_DESKTOP_BINARY ${CMAKE_CURRENT_SOURCE_DIR}/build/default/norza95 CACHE FILEPATH
    "The desktop norza95 whose screenshots the page must match")
enable_testing()
foreach(part screens typed end record idle layout touch notices keys a11y loading parameters sandbox kept)
  add_test(NAME web_${part}
    COMMAND ${NODE_JS_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/browser_test.mjs
            --site ${site} --probe ${CMAKE_BINARY_DIR}/probe --desktop ${NORZA_DESKTOP_BINARY}
            --work ${CMAKE_BINARY_DIR}/browser-test/${part} ${part})
  set_tests_properties(web_${part} PROPERTIES TIMEOUT 600)
endforeach()
