# The core's tests on Windows: every unit test of the core folders, the simulated unit and the
# shared fakes, without the simulator's pseudo-terminal and process tests (POSIX pseudo-terminals,
# posix_spawn), the delaying TCP relay (POSIX sockets) and the tests that need POSIX device files
# to make a write fail (/dev/full). Run by CTest under wine, in a wine prefix of the build
# folder's own, so a run never touches the user's ~/.wine.
file(GLOB support_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*_test.cpp)
list(FILTER support_tests EXCLUDE REGEX "/delay_relay_test\\.cpp$")
vu1_tests(core_tests ${CORE_DIRS})
list(FILTER core_tests EXCLUDE REGEX "/app/failed_writes_test\\.cpp$")
vu1_tests(sim_tests sim)
list(FILTER sim_tests EXCLUDE REGEX "/(pty_simulator|sim_main)_test\\.cpp$")

add_executable(vu1_tests ${core_tests} ${sim_tests} ${support_tests})
target_link_libraries(vu1_tests PRIVATE vu1testsupport vu1sim GTest::gtest GTest::gtest_main)
add_test(NAME vu1_tests COMMAND vu1_tests)
set_tests_properties(vu1_tests PROPERTIES
  ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDLLOVERRIDES=mscoree,mshtml="
  TIMEOUT 900)
