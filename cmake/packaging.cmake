# Installation (GNUInstallDirs) and the Debian package (cpack -G DEB in the build folder): the
# programs, a manual page each, the desktop entry, the icon, the AppStream metainfo, and the
# package's copyright and changelog. The newest entry of packaging/changelog must name the
# project's version and dates the release; the manual pages, the metainfo and the copyright are
# filled in here, and what Debian wants compressed is compressed as Debian wants it.
include(GNUInstallDirs)
include(${CMAKE_SOURCE_DIR}/cmake/changelog.cmake)

set(VU1_MAINTAINER "VU1 Tool team <vu1tool@vu1.de>" CACHE STRING
  "Maintainer of the Debian package, as NAME <MAIL>")
set(VU1_HOMEPAGE "https://vu1.de/vu1tool")

vu1_read_changelog(${CMAKE_SOURCE_DIR}/packaging/changelog VU1_RELEASE)
if(NOT VU1_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of packaging/changelog is ${VU1_RELEASE_VERSION}, the "
    "project's version ${PROJECT_VERSION}: give this release its entry")
endif()
add_test(NAME changelog
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/tests/packaging/changelog_test.cmake)

find_program(VU1_GZIP gzip REQUIRED)
set(VU1_COMPRESSED)
# Compresses FILE in the build folder into FILE.gz beside it at build time, as Debian wants it: the
# best compression, and neither the name nor the time in the archive, so that the same file
# always makes the same bytes.
function(vu1_gzip file)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${VU1_GZIP} -n -9 -k -f ${name}
    WORKING_DIRECTORY ${dir} DEPENDS ${file} VERBATIM)
  set(VU1_COMPRESSED ${VU1_COMPRESSED} ${file}.gz PARENT_SCOPE)
endfunction()

set(VU1_PROGRAMS vu1tool vu1ctl vu1-sim)
install(TARGETS ${VU1_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (cpack here, cmake --install --strip) drops the compiler's notes too, as
# Debian's own packages do; the symbols are gone already.
foreach(program ${VU1_PROGRAMS})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endforeach()

# The manual pages carry the release's date and version in their header line (@VU1_RELEASE_DATE@,
# @PROJECT_VERSION@); build/man/ holds them filled in, for the package and for mandoc -Tlint.
foreach(program ${VU1_PROGRAMS})
  configure_file(${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  vu1_gzip(${CMAKE_BINARY_DIR}/man/${program}.1)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COPYONLY)
vu1_gzip(${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(vu1_compressed ALL DEPENDS ${VU1_COMPRESSED})

# The metainfo's <releases> are the changelog's entries.
configure_file(${CMAKE_SOURCE_DIR}/packaging/de.vu1.vu1tool.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/de.vu1.vu1tool.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/de.vu1.vu1tool.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/vu1ctl.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vu1ctl)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/de.vu1.vu1tool.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vu1tool.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/vu1tool.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_PACKAGE_NAME vu1tool)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VU1_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the VU1 emergency lighting unit")
# The long description as Debian shows it: wrapped lines, paragraphs parted by an empty line.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VU1_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German words for the window's dialogs and standard buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
include(CPack)
