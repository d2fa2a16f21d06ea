# Installing (make install, PREFIX and DESTDIR) and the Debian package (make deb, CPack).
include(GNUInstallDirs)

# This version's date, in the manual pages and (in the form Debian takes) the changelog.
set(KDJ_RELEASE_DATE "2026-12-21")
set(KDJ_CHANGELOG_DATE "Mon, 21 Dec 2026 12:00:00 +0000")
# The Debian package's maintainer: whoever builds and ships the package names themselves
# (make deb MAINTAINER="Name <address>"); the default names the project.
set(KDJ_MAINTAINER "kdj developers <kdj-developers@kdj.invalid>" CACHE STRING
  "the Debian package's maintainer, Name <address>")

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
  # The icon (the desktop entry's and the MIME type's): the SVG, and PNGs painted from it.
  set(KDJ_ICON_SIZES 16 32 48 64 128 256)
  add_executable(kdj-icon tools/make_icon.cpp)
  target_link_libraries(kdj-icon PRIVATE PkgConfig::PNG)
  set(KDJ_ICONS)
  foreach(size ${KDJ_ICON_SIZES})
    list(APPEND KDJ_ICONS ${CMAKE_BINARY_DIR}/icons/${size}/kdj.png)
  endforeach()
  add_custom_command(OUTPUT ${KDJ_ICONS}
    COMMAND kdj-icon ${CMAKE_SOURCE_DIR}/packaging/kdj.svg ${CMAKE_BINARY_DIR}/icons
      ${KDJ_ICON_SIZES}
    DEPENDS kdj-icon ${CMAKE_SOURCE_DIR}/packaging/kdj.svg)
  add_custom_target(icons ALL DEPENDS ${KDJ_ICONS})
  foreach(size ${KDJ_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/kdj.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kdj.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(TARGETS ${KDJ_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripping keeps the compilers' names (.comment); the Release programs are built without.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  foreach(program ${KDJ_PROGRAMS})
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>)
  endforeach()
endif()
install(FILES ${KDJ_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Debian package (make deb) holds the licence in its copyright file alone, and tells
# lintian which of its reports are false.
option(KDJ_DEB "Install as the Debian package does" OFF)
install(FILES README.md docs/keys.md docs/replay.md NOTICE.md ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(KDJ_DEB)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME kdj)
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make deb: kdj_VERSION_ARCH.deb, configured with the prefix /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kdj)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${KDJ_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base, xfonts-shinonome, fonts-ipafont-gothic")
# The long description is the README's first paragraph, its Markdown marks taken out, in
# lines of at most 79 characters (CPack indents each by one blank).
file(READ ${CMAKE_SOURCE_DIR}/README.md KDJ_README)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
string(REGEX MATCH "\n\n([^\n]+\n)+" KDJ_FIRST_PARAGRAPH "${KDJ_README}")
string(REPLACE "`" "" KDJ_FIRST_PARAGRAPH "${KDJ_FIRST_PARAGRAPH}")
string(REPLACE "\n" " " KDJ_FIRST_PARAGRAPH "${KDJ_FIRST_PARAGRAPH}")
# The text's own semicolons stand aside while its words are a CMake list.
string(ASCII 1 KDJ_SEMICOLON)
string(REPLACE ";" "${KDJ_SEMICOLON}" KDJ_FIRST_PARAGRAPH "${KDJ_FIRST_PARAGRAPH}")
string(REGEX REPLACE " +" ";" KDJ_WORDS "${KDJ_FIRST_PARAGRAPH}")
set(KDJ_DESCRIPTION "")
set(KDJ_LINE "")
foreach(word ${KDJ_WORDS})
  string(LENGTH "${KDJ_LINE} ${word}" length)
  if(KDJ_LINE STREQUAL "")
    set(KDJ_LINE "${word}")
  elseif(length GREATER 79)
    string(APPEND KDJ_DESCRIPTION "${KDJ_LINE}\n")
    set(KDJ_LINE "${word}")
  else()
    string(APPEND KDJ_LINE " ${word}")
  endif()
endforeach()
set(CPACK_PACKAGE_DESCRIPTION "${KDJ_DESCRIPTION}${KDJ_LINE}")
string(REPLACE "${KDJ_SEMICOLON}" ";" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The texts reach CPack as they are (the description's quotes included).
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
