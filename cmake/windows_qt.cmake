# vu1ctl for Windows: the host and command line libraries on Qt 5.15 and libsodium from the
# Windows SDK (prebuilt for mingw-w64; its README says how). The SDK is used where it lies, never
# copied: VU1_WINSDK names its folder, from the environment variable of that name or beside the
# checkout's parent.
if(DEFINED ENV{VU1_WINSDK})
  set(vu1_winsdk_default $ENV{VU1_WINSDK})
else()
  get_filename_component(vu1_winsdk_default ${CMAKE_SOURCE_DIR}/../shared/winsdk ABSOLUTE)
endif()
set(VU1_WINSDK ${vu1_winsdk_default} CACHE PATH "Folder of the Windows SDK (qt5/, sodium/)")
if(NOT EXISTS ${VU1_WINSDK}/qt5/lib/cmake/Qt5 OR NOT EXISTS ${VU1_WINSDK}/sodium/include/sodium.h)
  message(FATAL_ERROR "VU1_WINSDK=${VU1_WINSDK} holds no Windows SDK (qt5/, sodium/)")
endif()

# The toolchain finds packages, headers and libraries below its roots only.
list(APPEND CMAKE_FIND_ROOT_PATH ${VU1_WINSDK}/qt5 ${VU1_WINSDK}/sodium)
list(APPEND CMAKE_PREFIX_PATH ${VU1_WINSDK}/qt5 ${VU1_WINSDK}/sodium)

vu1_find_qt(Core Network SerialPort)
include(cmake/host_library.cmake)
# The SDK's libsodium is a static library; it draws its random bytes from advapi32.
target_compile_definitions(vu1host PUBLIC SODIUM_STATIC)
target_link_libraries(vu1host PUBLIC advapi32)
include(cmake/vu1ctl.cmake)
