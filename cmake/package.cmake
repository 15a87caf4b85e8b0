# The files a desktop and a package manager want beside the program (man
# page, icon, AppStream metadata, copyright, changelog) and the Debian
# package made of all install rules by CPack (bash scripts/package.sh).

set(TRENDAL_PACKAGE_MAINTAINER "TRENDAL developers <trendal@example.org>" CACHE STRING
  "Maintainer field of the Debian package and its changelog")
set(TRENDAL_HOMEPAGE "https://example.org/trendal" CACHE STRING
  "home page named by the package and the AppStream metadata")
set(TRENDAL_SCREENSHOT_URL "https://example.org/trendal/trendal-screenshot.png" CACHE STRING
  "where the screenshot scripts/package.sh writes beside the package is published")
set(TRENDAL_APPSTREAM_ID "org.example.trendal" CACHE STRING
  "AppStream component id (reverse DNS of the home page)")

set(pkgdir ${CMAKE_BINARY_DIR}/package)
set(pkgfiles)

# Debian keeps man pages and changelogs compressed at level 9 without a name
# or time stamp in the gzip header, so a rebuild gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(trendal_gzip source name)
  add_custom_command(
    OUTPUT ${pkgdir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${pkgdir}/${name}
    COMMAND ${GZIP_PROGRAM} -n9f ${pkgdir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  set(pkgfiles ${pkgfiles} ${pkgdir}/${name}.gz PARENT_SCOPE)
endfunction()

configure_file(share/package/changelog.in ${pkgdir}/changelog.in @ONLY)
trendal_gzip(${pkgdir}/changelog.in changelog)
trendal_gzip(${CMAKE_SOURCE_DIR}/share/trendal.1 trendal.1)
configure_file(share/package/metainfo.xml.in ${pkgdir}/${TRENDAL_APPSTREAM_ID}.metainfo.xml @ONLY)

# The icon is drawn once as SVG; the PNG sizes of the hicolor theme are
# rendered from it when rsvg-convert (librsvg2-bin) is there.
set(TRENDAL_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size IN LISTS TRENDAL_ICON_SIZES)
    set(png ${pkgdir}/icons/${size}x${size}/trendal.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkgdir}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/share/icons/trendal.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/share/icons/trendal.svg
      COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND pkgfiles ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: only the SVG icon is installed (bash scripts/package.sh installs librsvg2-bin)")
endif()
add_custom_target(packagefiles ALL DEPENDS ${pkgfiles})

install(FILES ${pkgdir}/trendal.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES share/icons/trendal.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkgdir}/${TRENDAL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The package is its own upstream (a native package), so its Debian
# changelog is changelog.gz.
install(FILES share/package/copyright ${pkgdir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Stripped as dh_strip does it: also without the compiler's .comment and
# .note sections.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/trendal\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trendal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TRENDAL developers")
set(CPACK_PACKAGE_CONTACT ${TRENDAL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "least-squares polynomial fits of degrees 1 to 5")
set(CPACK_PACKAGE_DESCRIPTION [=[
TRENDAL takes up to 20 measurement points (t, y), each value from 0 to 10,
fits polynomials of degrees 1 to 5 to them by least squares, lists each fit's
coefficients and its root-mean-square error Q, and draws the points and the
five curves on a 10 x 10 chart. It is a keyboard-driven PC graphics program
shown on a VGA, EGA or Hercules screen in a window; its texts are Polish.
]=])
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRENDAL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRENDAL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2 and cairo are loaded by name when a window opens or a PDF job starts
# (host/window.cpp, host/printpage.cpp), so dpkg-shlibdeps cannot see them:
# their run-time packages are named here, at the versions whose calls the
# program uses (SDL_GetTicks64 came with SDL 2.0.18), as dpkg-shlibdeps gave
# them when the program linked them. CPack adds what dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18), libcairo2 (>= 1.2.4)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
