# Installing (make install, PREFIX and DESTDIR) and the Debian package (make deb, CPack).
include(GNUInstallDirs)

# This version's date, in the manual pages and (in the form Debian takes) the changelog.
set(KDJ_RELEASE_DATE "2026-12-21")
set(KDJ_CHANGELOG_DATE "Mon, 21 Dec 2026 12:00:00 +0000")
set(KDJ_MAINTAINER "kdj developers <kdj@example.org>" CACHE STRING
  "the Debian package's maintainer")

# The manual pages, with the version and the installed paths, and compressed for installing.
set(KDJ_MAN_DATE "${KDJ_RELEASE_DATE}")
set(KDJ_MAN_PAGES)
foreach(page kdj kdj-replay kdj-font)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1)
  list(APPEND KDJ_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${KDJ_MAN_PAGES})

# The changelog as Debian keeps it with a package's documents.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog)
add_custom_target(doc_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)

set(KDJ_PROGRAMS kdj-replay kdj-font)
if(TARGET kdj)
  list(APPEND KDJ_PROGRAMS kdj)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kdj.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kdj-fontx2.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME kdj.xml)
endif()
install(TARGETS ${KDJ_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KDJ_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/keys.md docs/replay.md LICENSE NOTICE.md
  ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make deb: kdj_VERSION_ARCH.deb, configured with the prefix /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kdj)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for FONTX2 bitmap fonts, as on Japanese DOS PCs")
set(CPACK_PACKAGE_CONTACT "${KDJ_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base, xfonts-shinonome, fonts-ipafont-gothic")
# The long description: CPack puts the summary first, indents each line and marks the
# empty one.
set(CPACK_PACKAGE_DESCRIPTION
  "kdj is a full-screen editor for bitmap fonts in the FONTX2 layout, single-byte
and double-byte Shift-JIS fonts of up to 24 x 24 dots, as it ran on Japanese
DOS PCs with a 640 x 400 screen, on a small emulated PC of its own, in a
window.

kdj-replay runs the same editor headless, driven by a script of keys. kdj-font
checks, repairs, exports (BDF, PNG, C) and makes FONTX2 fonts, for DOS and for
the display libraries of small devices.")
include(CPack)
