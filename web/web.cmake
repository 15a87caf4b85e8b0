# The browser edition: the program with the page front end (host/frontend/web.cpp)
# in place of the window, compiled to WebAssembly by emscripten into
# trendal.js and trendal.wasm, and the site (index.html, style.css, the
# page's modules, the web app manifest, the icon and the service worker sw.js)
# beside them in site/. Configured by scripts/web.sh:
#   emcmake cmake -S . -B build-web/wasm
# fontgen runs on the build machine (it reads the Debian font files with
# zlib): cmake/fontgen.cmake builds it there, as for a cross build.
include(cmake/fontgen.cmake)

# CLI11 and nlohmann-json are header only: their folders alone are taken
# from the host, not the host's C library headers.
find_path(TRENDAL_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TRENDAL_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hostinclude)
file(CREATE_LINK ${TRENDAL_CLI11_DIR}/CLI ${CMAKE_BINARY_DIR}/hostinclude/CLI SYMBOLIC)
file(CREATE_LINK ${TRENDAL_JSON_DIR}/nlohmann ${CMAKE_BINARY_DIR}/hostinclude/nlohmann SYMBOLIC)

# The same layers as the native build; the host has the page front end
# (host/frontend/web.cpp) in place of the window and libpng, and starts at
# host/cli/webmain.cpp.
trendal_programlayers()
trendal_hostlayers(EXCLUDE host/cli/main.cpp host/cli/webmain.cpp host/frontend/window.cpp
  host/frontend/nowindow.cpp host/picture/pngfile.cpp host/system/windows.cpp host/printer/windows.cpp)
target_include_directories(trendal_host_system PUBLIC ${CMAKE_SOURCE_DIR}/web/shim ${CMAKE_BINARY_DIR}/hostinclude)
target_compile_definitions(trendal_host_cli PRIVATE TRENDAL_VERSION="${PROJECT_VERSION}")
foreach(layer pc display widgets app ${TRENDAL_HOSTLAYERS})
  if(TARGET trendal_host_${layer})
    set(layer host_${layer})
  endif()
  target_compile_options(trendal_${layer} PRIVATE -O2 -fexceptions)
endforeach()
add_executable(trendal host/cli/webmain.cpp)
target_link_libraries(trendal PRIVATE trendal_host)
target_compile_options(trendal PRIVATE -O2 -fexceptions)
set(TRENDAL_SITE ${CMAKE_BINARY_DIR}/../site CACHE PATH "where the site is assembled")
target_link_options(trendal PRIVATE
  -O2 -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createtrendal -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sEXPORTED_RUNTIME_METHODS=FS,ccall
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/share/trendal.hlp@/trendal.hlp"
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/share/trendal-en.hlp@/trendal-en.hlp")
set_target_properties(trendal PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${TRENDAL_SITE}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/share/trendal.hlp;${CMAKE_SOURCE_DIR}/share/trendal-en.hlp")
# The site's files, listed here only: the page, written by hand and copied
# as it stands (main.js and the modules it imports, worker.js for the
# checker's worker, which also loads trendal.js), then what the build
# makes beside it. The service worker (web/site.cmake) keeps exactly these
# in the browser, under a version made from their contents, so that a site
# that changed replaces what a browser keeps of the old one.
set(TRENDAL_PAGE_FILES index.html style.css manifest.json
  main.js shared.js storage.js history.js recent.js png.js sound.js params.js checker.js worker.js results.js
  announce.js link.js runs.js starts.js layout.js keys.js)
set(TRENDAL_SITE_NAMES ${TRENDAL_PAGE_FILES} icon.svg copyright.txt trendal.js trendal.wasm)
set(TRENDAL_SITE_FILES)
foreach(f ${TRENDAL_PAGE_FILES})
  add_custom_command(OUTPUT ${TRENDAL_SITE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${TRENDAL_SITE}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
  list(APPEND TRENDAL_SITE_FILES ${TRENDAL_SITE}/${f})
endforeach()
add_custom_command(OUTPUT ${TRENDAL_SITE}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/share/icons/trendal.svg ${TRENDAL_SITE}/icon.svg
  DEPENDS ${CMAKE_SOURCE_DIR}/share/icons/trendal.svg)
list(APPEND TRENDAL_SITE_FILES ${TRENDAL_SITE}/icon.svg)
# The site carries the program's fonts too: their terms (the Hershey fonts'
# acknowledgement among them) travel with it, with the licence.
add_custom_command(OUTPUT ${TRENDAL_SITE}/copyright.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/debian/copyright ${TRENDAL_SITE}/copyright.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/debian/copyright)
list(APPEND TRENDAL_SITE_FILES ${TRENDAL_SITE}/copyright.txt)
# The names go to site.cmake as one argument, between commas.
list(JOIN TRENDAL_SITE_NAMES "," TRENDAL_SITE_LIST)
add_custom_command(OUTPUT ${TRENDAL_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${TRENDAL_SITE} -DFILES=${TRENDAL_SITE_LIST} -DWORKER=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/web/site.cmake
  DEPENDS ${TRENDAL_SITE_FILES} trendal ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/site.cmake)
add_custom_target(site ALL DEPENDS ${TRENDAL_SITE}/sw.js)
