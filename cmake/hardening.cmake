# A Release build carries the hardening Debian builds its packages with: checked variants of the
# C library's buffer functions (_FORTIFY_SOURCE), the stack protector, relocations made read-only
# (relro) and resolved at start (bindnow), and position-independent executables. The flags come
# from dpkg-buildflags where it is installed, so a Debian system's current choice applies (the
# DEB_*_APPEND variables included); elsewhere the same set is named here. Optimisation and debug
# information stay the build type's, so -O and -g from dpkg-buildflags are left out.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR WIN32)
  return()
endif()

find_program(VU1_DPKG_BUILDFLAGS dpkg-buildflags)
if(VU1_DPKG_BUILDFLAGS)
  set(hardening_compile_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source folder: dpkg-buildflags maps that folder to "." in the debug information,
    # so the build does not depend on where the tree was checked out.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${VU1_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
    if(kind STREQUAL "LDFLAGS")
      set(hardening_link_flags ${flags})
    else()
      list(APPEND hardening_compile_flags ${flags})
    endif()
  endforeach()
else()
  set(hardening_compile_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
    -Werror=format-security)
  set(hardening_link_flags -Wl,-z,relro -Wl,-z,now)
endif()
add_compile_options(${hardening_compile_flags})
add_link_options(${hardening_link_flags})

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Release hardening: ${hardening_compile_flags} ${hardening_link_flags} PIE")
