# The fonts are compiled into the program: fontgen turns the Debian font
# files into fontdata.cpp at build time, so it runs on the build machine.
# A native build builds it beside the program. A build whose compiler makes
# programs for another machine (a cross build, the browser edition) builds
# tools/ as a project of its own with the build machine's compiler, in
# hosttools/, configured here with the rest; -DTRENDAL_FONTGEN=PATH takes a
# fontgen built elsewhere instead.
set(TRENDAL_FONTGEN "" CACHE FILEPATH "fontgen built for the build machine (else built here)")
set(TRENDAL_PSF_FONT "/usr/share/consolefonts/Uni2-VGA8.psf.gz" CACHE FILEPATH "8x8 PSF console font")
set(TRENDAL_TRIPLEX_FONT "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH "Hershey font for Triplex")
set(TRENDAL_SMALL_FONT "/usr/share/hershey-fonts/rowmans.jhf" CACHE FILEPATH "Hershey font for Small")
foreach(font IN ITEMS "${TRENDAL_PSF_FONT};console-setup-linux" "${TRENDAL_TRIPLEX_FONT};hershey-fonts-data"
                      "${TRENDAL_SMALL_FONT};hershey-fonts-data")
  list(GET font 0 file)
  list(GET font 1 package)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the font file ${file} is missing: install the Debian package ${package} "
      "(bash scripts/setup.sh does)")
  endif()
endforeach()

if(TRENDAL_FONTGEN)
  set(fontgen ${TRENDAL_FONTGEN})
  set(fontgendepends ${TRENDAL_FONTGEN})
elseif(CMAKE_CROSSCOMPILING)
  # Nothing of the cross build's set-up (compiler, pkg-config's sysroot)
  # reaches the build machine's project.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS
            --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_SYSROOT_DIR
            ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/tools -B ${CMAKE_BINARY_DIR}/hosttools -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "the build machine's own tools (tools/, fontgen) could not be configured: see above")
  endif()
  set(fontgen ${CMAKE_BINARY_DIR}/hosttools/fontgen)
  # (one file to compile: make's job slots of the outer build stay there)
  add_custom_target(hosttools
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}/hosttools
    BYPRODUCTS ${fontgen}
    COMMENT "Building fontgen for the build machine")
  set(fontgendepends hosttools ${fontgen})
else()
  add_executable(fontgen tools/fontgen.cpp)
  target_link_libraries(fontgen PRIVATE PkgConfig::ZLIB)
  set(fontgen fontgen)
  set(fontgendepends fontgen)
endif()

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/fontdata.cpp
  COMMAND ${fontgen} ${TRENDAL_PSF_FONT} ${TRENDAL_TRIPLEX_FONT} ${TRENDAL_SMALL_FONT} ${CMAKE_BINARY_DIR}/fontdata.cpp
  DEPENDS ${fontgendepends} ${TRENDAL_PSF_FONT} ${TRENDAL_TRIPLEX_FONT} ${TRENDAL_SMALL_FONT}
  COMMENT "Compiling the fonts into the program")
