# The simulated unit (vu1sim: its core and transports) and the program vu1-sim, on every system;
# the pseudo-terminal transport is POSIX only.
vu1_sources(sim_sources sim)
list(FILTER sim_sources EXCLUDE REGEX "/sim_main\\.cpp$")
if(WIN32)
  list(FILTER sim_sources EXCLUDE REGEX "/pty_simulator\\.cpp$")
endif()
add_library(vu1sim STATIC ${sim_sources})
target_include_directories(vu1sim PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vu1sim PUBLIC vu1core Threads::Threads)
if(WIN32)
  target_link_libraries(vu1sim PUBLIC ws2_32)
else()
  target_link_libraries(vu1sim PUBLIC util)
endif()

add_executable(vu1-sim src/sim/sim_main.cpp)
target_link_libraries(vu1-sim PRIVATE vu1sim)
