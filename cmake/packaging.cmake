# Installation (GNUInstallDirs) and the Debian package (cpack -G DEB in the build folder): the
# programs, a man page each, the desktop entry, the icon and the AppStream metainfo. vu1ctl and its
# man page go in once the program is built here.
include(GNUInstallDirs)

set(VU1_PROGRAMS vu1tool vu1-sim)
if(TARGET vu1ctl)
  list(APPEND VU1_PROGRAMS vu1ctl)
endif()
install(TARGETS ${VU1_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program ${VU1_PROGRAMS})
  install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(TARGET vu1ctl)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/vu1ctl.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vu1ctl)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/de.vu1.vu1tool.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/de.vu1.vu1tool.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vu1tool.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME vu1tool)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "VU1 Tool team <vu1tool@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the VU1 emergency lighting unit")
set(CPACK_PACKAGE_DESCRIPTION
  "The PC service tool for the VU1 central monitoring unit of an emergency-lighting installation, "
  "over RS-232: location texts, test book, printer emulator, service commands, external PC "
  "window. With vu1-sim, a simulated unit on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
