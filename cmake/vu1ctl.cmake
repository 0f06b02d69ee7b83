# vu1ctl: the command line on the same core and host, without Qt Widgets. Included after
# cmake/host_library.cmake.
vu1_sources(cli_sources cli)
list(FILTER cli_sources EXCLUDE REGEX "main\\.cpp$")
add_library(vu1cli STATIC ${cli_sources})
target_link_libraries(vu1cli PUBLIC vu1host)
add_executable(vu1ctl src/cli/main.cpp)
target_link_libraries(vu1ctl PRIVATE vu1cli)
