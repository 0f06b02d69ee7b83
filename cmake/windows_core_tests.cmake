# The tests both Windows builds run: every unit test of the core folders, the simulated unit and
# the shared fakes, without the simulator's pseudo-terminal and process tests (POSIX
# pseudo-terminals, posix_spawn), the delaying TCP relay (POSIX sockets) and the tests that need
# POSIX device files to make a write fail (/dev/full). The core-only build makes vu1_tests of this
# list alone, the Qt build (cmake/windows_qt.cmake) adds the tests of the host and the two shells
# to it.
file(GLOB support_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*_test.cpp)
list(FILTER support_tests EXCLUDE REGEX "/delay_relay_test\\.cpp$")
vu1_tests(core_tests ${CORE_DIRS})
list(FILTER core_tests EXCLUDE REGEX "/app/failed_writes_test\\.cpp$")
vu1_tests(sim_tests sim)
list(FILTER sim_tests EXCLUDE REGEX "/(pty_simulator|sim_main)_test\\.cpp$")
set(windows_core_tests ${core_tests} ${sim_tests} ${support_tests})

# Lets CTest run the test program TARGET under wine, in a wine prefix of the build folder's own so
# a run never touches the user's ~/.wine, without wine's debug chatter and without the dialogs
# that offer to install Mono and Gecko. Further NAME=VALUE pairs of the environment follow TARGET.
function(vu1_add_wine_test target)
  add_test(NAME ${target} COMMAND ${target})
  set(environment
    "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDLLOVERRIDES=mscoree,mshtml=")
  if(ARGC GREATER 1)
    # Quoted, so that a value's escaped ";" (a Windows path list) stays one value's.
    string(APPEND environment ";${ARGN}")
  endif()
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
endfunction()
