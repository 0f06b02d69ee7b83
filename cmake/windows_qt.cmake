# vu1tool and vu1ctl for Windows: the host, the window and the command line on Qt 5.15 and
# libsodium from the Windows SDK (prebuilt for mingw-w64; its README says how), and the test
# program that runs the core's tests with those of the host and both shells under wine. The SDK is
# used where it lies, never copied: VU1_WINSDK names its folder, from the environment variable of
# that name or beside the checkout's parent.
if(DEFINED ENV{VU1_WINSDK})
  set(vu1_winsdk_default $ENV{VU1_WINSDK})
else()
  get_filename_component(vu1_winsdk_default ${CMAKE_SOURCE_DIR}/../shared/winsdk ABSOLUTE)
endif()
set(VU1_WINSDK ${vu1_winsdk_default} CACHE PATH "Folder of the Windows SDK (qt5/, sodium/)")
if(NOT EXISTS ${VU1_WINSDK}/qt5/lib/cmake/Qt5 OR NOT EXISTS ${VU1_WINSDK}/sodium/include/sodium.h)
  message(FATAL_ERROR "VU1_WINSDK=${VU1_WINSDK} holds no Windows SDK (qt5/, sodium/)")
endif()

# The SDK's Qt DLLs use the mingw runtime DLLs (libstdc++, libgcc_s, winpthread); the programs
# link the same runtime as DLLs instead of a second, static copy of it (the toolchain's -static),
# so C++ objects and exceptions cross between the programs and Qt on one runtime.
string(REPLACE "-static" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")

# The toolchain finds packages, headers and libraries below its roots only.
list(APPEND CMAKE_FIND_ROOT_PATH ${VU1_WINSDK}/qt5 ${VU1_WINSDK}/sodium)
list(APPEND CMAKE_PREFIX_PATH ${VU1_WINSDK}/qt5 ${VU1_WINSDK}/sodium)

vu1_find_qt(Core Network SerialPort Widgets Test)
include(cmake/host_library.cmake)
# The SDK's libsodium is a static library; it draws its random bytes from advapi32.
target_compile_definitions(vu1host PUBLIC SODIUM_STATIC)
target_link_libraries(vu1host PUBLIC advapi32)
include(cmake/vu1ctl.cmake)

# The window; its simulated unit (--simulate) listens on loopback, as Windows has no
# pseudo-terminal (src/gui/simulated_unit_line_windows.cpp).
vu1_sources(gui_sources gui)
list(FILTER gui_sources EXCLUDE REGEX "main\\.cpp$")
add_library(vu1gui STATIC ${gui_sources})
target_link_libraries(vu1gui PUBLIC vu1host vu1sim Qt::Widgets)
# A window program: started from the desktop it opens no console.
add_executable(vu1tool WIN32 src/gui/main.cpp)
target_link_libraries(vu1tool PRIVATE vu1gui)
include(cmake/windows_install.cmake)
vu1_windows_icon(vu1tool)

# The host's and the shells' tests that run on Windows, beside the core's; the end-to-end tests
# (tests/e2e) run the programs over pseudo-terminals and stay on Linux. Left out:
# - *_posix_test.cpp, *_pty_test.cpp: file modes, users and symbolic links, pseudo-terminals;
# - host/set_password_test.cpp: reads the password from pseudo-terminals and pipes, polled.
vu1_tests(qt_tests host gui cli)
list(FILTER qt_tests EXCLUDE REGEX "_(posix|pty)_test\\.cpp$")
list(FILTER qt_tests EXCLUDE REGEX "/host/set_password_test\\.cpp$")
add_executable(vu1_tests ${windows_core_tests} ${qt_tests})
target_link_libraries(vu1_tests PRIVATE vu1testsupport vu1sim vu1gui vu1cli Qt::Test GTest::gtest
  GTest::gtest_main)
target_include_directories(vu1_tests PRIVATE ${SODIUM_INCLUDE_DIR})
# Qt 6's test library names the source folder itself; the icons test finds its files there.
target_compile_definitions(vu1_tests PRIVATE VU1_WITH_QT=1
  QT_TESTCASE_SOURCEDIR="${CMAKE_SOURCE_DIR}")

# Under wine the programs find the SDK's Qt DLLs and the mingw runtime DLLs through WINEPATH
# and Qt's plugins through QT_PLUGIN_PATH, both as Windows paths (wine shows the Linux root as
# drive Z:); the window draws offscreen.
set(vu1_winepath)
foreach(folder ${VU1_WINSDK}/qt5/bin /usr/lib/gcc/x86_64-w64-mingw32/12-posix
    /usr/x86_64-w64-mingw32/lib)
  string(REPLACE "/" "\\" folder "Z:${folder}")
  list(APPEND vu1_winepath ${folder})
endforeach()
string(JOIN "\\;" vu1_winepath ${vu1_winepath})
string(REPLACE "/" "\\" vu1_plugins "Z:${VU1_WINSDK}/qt5/plugins")
# wine hands a Windows program no variable of Linux whose name begins with QT_; it passes
# WINEQT_* on as QT_*.
vu1_add_wine_test(vu1_tests "WINEPATH=${vu1_winepath}" "WINEQT_PLUGIN_PATH=${vu1_plugins}"
  "WINEQT_QPA_PLATFORM=offscreen")

# Qt's German words for its own dialogs (qtbase_de.qm) are no part of the SDK; Debian's
# qttranslations5-l10n has them for Qt 5. A qt.conf beside the programs of the build folder names
# both folders, as the installed tool's qt.conf does for its own.
set(VU1_QT5_TRANSLATIONS /usr/share/qt5/translations
  CACHE PATH "Folder of Qt 5's translations (qtbase_de.qm) for the programs of the build folder")
file(WRITE ${CMAKE_BINARY_DIR}/qt.conf
  "[Paths]\nPrefix=Z:${VU1_WINSDK}/qt5\nTranslations=Z:${VU1_QT5_TRANSLATIONS}\n")
