# What both programs share and needs no display: the shell, the serial link (local or over the
# network), the clock, the text conversion, the port map, the password store and the common options.
# Included by CMakeLists.txt (Linux, Qt 6) and cmake/windows_qt.cmake (Windows, Qt 5) once Qt is
# found; libsodium keeps the access password of the external PC window as a salted slow hash.
find_path(SODIUM_INCLUDE_DIR sodium.h REQUIRED)
find_library(SODIUM_LIBRARY sodium REQUIRED)
set(CMAKE_AUTOMOC ON)

vu1_sources(host_sources host)
add_library(vu1host STATIC ${host_sources})
target_include_directories(vu1host PRIVATE ${SODIUM_INCLUDE_DIR})
target_link_libraries(vu1host PUBLIC vu1core Qt::Core Qt::Network Qt::SerialPort ${SODIUM_LIBRARY})
vu1_precompile(vu1host <QtCore> <QtNetwork> <QtSerialPort>)
