# The files a desktop and a package manager want beside the program: the man
# page, the icon in the sizes of the hicolor theme and the AppStream metadata.
# The Debian package is made by debian/rules (bash scripts/package.sh), which
# adds the copyright file and the changelog and compresses the man page.

# The AppStream id and the home page are the publisher's, set in one place
# with the package's maintainer: the source stanza of debian/control
# (X-Appstream-Id, and Homepage once the project has one). Without a home
# page the metainfo file has no homepage line; it names no screenshot until
# one is published at an address of the project's own (a <screenshots>
# element in share/package/metainfo.xml.in then).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/debian/control ${CMAKE_SOURCE_DIR}/share/package/metainfo.xml.in)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control TRENDAL_APPSTREAM_ID REGEX "^X-Appstream-Id:")
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control TRENDAL_HOMEPAGE REGEX "^Homepage:")
string(REGEX REPLACE "^X-Appstream-Id: *(.*)$" "\\1" TRENDAL_APPSTREAM_ID "${TRENDAL_APPSTREAM_ID}")
string(REGEX REPLACE "^Homepage: *(.*)$" "\\1" TRENDAL_HOMEPAGE "${TRENDAL_HOMEPAGE}")
if(NOT TRENDAL_APPSTREAM_ID MATCHES "^[a-z][a-z0-9]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$")
  message(FATAL_ERROR "debian/control: X-Appstream-Id '${TRENDAL_APPSTREAM_ID}' is not one reverse-DNS id")
endif()

# The release the metainfo names is debian/changelog's newest entry: its
# version, and its date (the trailer line's RFC 5322 date) as YYYY-MM-DD.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelogtop LIMIT_COUNT 1 REGEX "^trendal \\(")
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelogdate LIMIT_COUNT 1 REGEX "^ -- .*  ")
string(REGEX REPLACE "^trendal \\(([^)]*)\\).*$" "\\1" TRENDAL_RELEASE_VERSION "${changelogtop}")
if(NOT changelogdate MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the trailer of its newest entry ('${changelogdate}')")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "debian/changelog: no month '${CMAKE_MATCH_2}' in the date '${changelogdate}'")
endif()
math(EXPR month "${month} + 1")
string(LENGTH "${month}" monthlength)
string(LENGTH "${day}" daylength)
if(monthlength EQUAL 1)
  set(month 0${month})
endif()
if(daylength EQUAL 1)
  set(day 0${day})
endif()
set(TRENDAL_RELEASE_DATE ${year}-${month}-${day})
if(NOT TRENDAL_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(STATUS "debian/changelog's newest entry is ${TRENDAL_RELEASE_VERSION}, the project ${PROJECT_VERSION}")
endif()

set(pkgdir ${CMAKE_BINARY_DIR}/package)
set(metainfo ${pkgdir}/${TRENDAL_APPSTREAM_ID}.metainfo.xml)
file(READ share/package/metainfo.xml.in metainfotext)
if(NOT TRENDAL_HOMEPAGE)
  string(REGEX REPLACE "\n[^\n]*@TRENDAL_HOMEPAGE@[^\n]*" "" metainfotext "${metainfotext}")
endif()
file(CONFIGURE OUTPUT ${metainfo} CONTENT "${metainfotext}" @ONLY)

# The icon is drawn once as SVG; the PNG sizes of the hicolor theme are
# rendered from it when rsvg-convert (librsvg2-bin) is there.
set(TRENDAL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icons)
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
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icons})
else()
  message(STATUS "rsvg-convert not found: only the SVG icon is installed (apt-get install librsvg2-bin)")
endif()

install(FILES share/trendal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES share/icons/trendal.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
