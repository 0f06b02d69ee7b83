#!/usr/bin/env bash
# Builds the tool for 64-bit Windows and its installer:
#   bash scripts/windows.sh           configure and build build-windows (mingw-w64, Qt 5 of the
#                                     Windows SDK, Release), stage build-windows/stage/ and write
#                                     build-windows/vu1tool-<version>-setup.exe
#   bash scripts/windows.sh --test    the same with warnings as errors, then the Windows tests
#                                     under wine (ctest), and the installer proven in a scratch
#                                     wine prefix: silent install, the installed programs started,
#                                     silent uninstall, nothing of ours left and the technician's
#                                     data untouched
# The Windows SDK (Qt 5.15, libsodium) is found beside the checkout's parent (../shared/winsdk)
# or where VU1_WINSDK points. Needs Debian's mingw-w64, wine, nsis and qttranslations5-l10n
# (bash scripts/setup.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs the installation carries.
programs=(vu1tool vu1ctl vu1-sim)
# Qt's plugins the window loads: the Windows platform and its style, the image formats; offscreen
# for a run without a display (the installer's test, a headless service machine).
qt_plugins=(platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll
  imageformats/qico.dll imageformats/qgif.dll imageformats/qjpeg.dll)
# Where a DLL a program needs may come from, besides the SDK's Qt: the compiler's runtime.
runtime_dirs=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
# A DLL found in none of those is one of Windows' own when mingw-w64 has an import library for
# it here (KERNEL32.dll, WINSPOOL.DRV, ...); any other is missing and stops the staging.
system_import_libs=/usr/x86_64-w64-mingw32/lib
qt_translations=/usr/share/qt5/translations

build="build-windows"
stage="$build/stage"

testing=false
case "${1:-}" in
  --test) testing=true ;;
  "") ;;
  *)
    echo "usage: bash scripts/windows.sh [--test]" >&2
    exit 2
    ;;
esac

fail() {
  echo "windows.sh: $*" >&2
  exit 1
}

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump x86_64-w64-mingw32-strip \
  makensis wine wineserver cmake ninja; do
  command -v "$tool" >/dev/null || fail "needs $tool (bash scripts/setup.sh --test)"
done
[ -e "$qt_translations/qtbase_de.qm" ] ||
  fail "needs $qt_translations/qtbase_de.qm (apt-get install qttranslations5-l10n)"

sdk=${VU1_WINSDK:-$(cd .. && pwd)/shared/winsdk}
[ -d "$sdk/qt5/bin" ] || fail "no Windows SDK in $sdk (set VU1_WINSDK)"
sdk=$(cd "$sdk" && pwd)

configure_build() {
  if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
  fi
  local werror=()
  # Warnings stop the build in the test run only; a packager's build goes on.
  $testing && werror=(-DVU1_WERROR=ON)
  cmake --no-warn-unused-cli -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DVU1_WINDOWS_QT=ON -DCMAKE_BUILD_TYPE=Release -DVU1_WINSDK="$sdk" "${werror[@]}" >/dev/null
  nice cmake --build "$build" -j2
}

# The DLLs FILE imports, one a line, as its import table names them.
imports() {
  local table
  table=$(x86_64-w64-mingw32-objdump -p "$1") || fail "cannot read the import table of $1"
  sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$table" | tr -d '\r'
}

# Copies every DLL that FILE... need, and those the DLLs need in turn, beside the programs: from
# the SDK's Qt or the compiler's runtime, never one of Windows' own.
stage_dlls() {
  local queue=("$@") file dlls dll found dir base
  declare -A seen=()
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    dlls=$(imports "$file")
    for dll in $dlls; do
      [ -z "${seen[${dll,,}]:-}" ] || continue
      seen[${dll,,}]=1
      found=""
      for dir in "$sdk/qt5/bin" "${runtime_dirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)
        [ -z "$found" ] || break
      done
      if [ -n "$found" ]; then
        cp "$found" "$stage/"
        queue+=("$stage/$(basename "$found")")
        continue
      fi
      base=${dll,,}
      base=${base%.*}
      [ -e "$system_import_libs/lib$base.a" ] ||
        fail "$(basename "$file") needs $dll, found neither in $sdk/qt5/bin nor in ${runtime_dirs[*]}"
    done
  done
}

# A text file for Windows readers: CRLF line ends.
copy_text() {
  sed 's/\r*$/\r/' "$1" >"$2"
}

stage_files() {
  rm -rf "$stage"
  mkdir -p "$stage"
  local program staged=()
  for program in "${programs[@]}"; do
    if [ -f "$build/$program.exe" ]; then
      cp "$build/$program.exe" "$stage/"
      staged+=("$stage/$program.exe")
    else
      fail "$program.exe is not built in $build"
    fi
  done
  [ ${#staged[@]} -gt 0 ] || fail "no program built in $build"

  local plugin
  for plugin in "${qt_plugins[@]}"; do
    mkdir -p "$stage/plugins/$(dirname "$plugin")"
    cp "$sdk/qt5/plugins/$plugin" "$stage/plugins/$plugin"
    staged+=("$stage/plugins/$plugin")
  done
  stage_dlls "${staged[@]}"
  # Only what a program needs at run time; the symbols are a build's, not an installation's.
  find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

  # Qt reads qt.conf beside the program: its plugins and its translations (the window's German
  # dialogs look for qtbase_de in Qt's translations folder) lie below the program's folder. Qt 5
  # guesses the same for a program with Qt5Core.dll beside it; qt.conf makes it a statement.
  printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' \
    >"$stage/qt.conf"
  mkdir -p "$stage/translations"
  cp "$qt_translations/qtbase_de.qm" "$stage/translations/"

  local sizes=(16 24 32 48 64 128 256) icons=() n
  for n in "${sizes[@]}"; do icons+=("packaging/icons/${n}x$n/vu1tool.png"); done
  bash packaging/windows/make_ico.sh "$stage/vu1tool.ico" "${icons[@]}"

  copy_text LICENSE "$stage/LICENSE.txt"
  copy_text /usr/share/common-licenses/LGPL-3 "$stage/LGPL-3.txt"
  copy_text packaging/windows/THIRD-PARTY.txt "$stage/THIRD-PARTY.txt"
}

# The staged files, relative to the stage, one a line, sorted.
staged_list() {
  (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# The installer's lists of the staged files (build-windows/files.nsh): what the installer writes
# and, file by file, what the uninstaller deletes, then the folders it made, deepest first.
write_file_list() {
  local list=$build/files.nsh abs_stage rel dir last=""
  abs_stage=$(cd "$stage" && pwd)
  if staged_list | grep -q '[^A-Za-z0-9._+/-]'; then
    fail "a staged name has a character the installer's lists do not quote: $(staged_list | grep '[^A-Za-z0-9._+/-]' | head -n 1)"
  fi
  {
    [ ! -f "$stage/vu1tool.exe" ] || echo '!define VU1_WITH_WINDOW'
    echo '!macro VU1_INSTALL_FILES'
    for rel in $(staged_list); do
      dir=$(dirname "$rel")
      if [ "$dir" != "$last" ]; then
        # shellcheck disable=SC2016 # $INSTDIR is the installer's, not the shell's
        if [ "$dir" = . ]; then echo '  SetOutPath "$INSTDIR"'; else echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; fi
        last=$dir
      fi
      echo "  File \"$abs_stage/$rel\""
    done
    echo '!macroend'
    echo '!macro VU1_UNINSTALL_FILES'
    for rel in $(staged_list); do echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""; done
    for dir in $(staged_list | xargs -n 1 dirname | grep -v '^\.$' | LC_ALL=C sort -u |
      awk -F/ '{ for (i = NF; i >= 1; i--) { p = $1; for (j = 2; j <= i; j++) p = p "/" $j; print p } }' |
      LC_ALL=C sort -u -r); do
      echo "  RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
    echo '!macroend'
  } >"$list"
}

version() {
  sed -n 's/^#define VU1_VERSION "\(.*\)"$/\1/p' "$build/generated/vu1_version.h"
}

make_installer() {
  write_file_list
  local abs_build
  abs_build=$(cd "$build" && pwd)
  setup=$build/vu1tool-$(version)-setup.exe
  rm -f "$build"/vu1tool-*-setup.exe
  makensis -V2 -WX -DVERSION="$(version)" -DSTAGE="$abs_build/stage" \
    -DFILES="$abs_build/files.nsh" -DOUTFILE="$abs_build/$(basename "$setup")" \
    packaging/windows/vu1tool.nsi
  [ -f "$setup" ] || fail "makensis wrote no $setup"
  echo "installer: $setup, $(stat -c %s "$setup") bytes ($(du -h "$setup" | cut -f1))"
  echo "its files (below the program folder, besides uninstall.exe):"
  staged_list | (cd "$stage" && xargs stat -c '  %8s  %n')
}

# The Windows tests of the build, run by CTest under wine.
windows_tests() {
  ! ctest --test-dir "$build" -N | grep -q '^Total Tests: 0$' || fail "$build holds no Windows tests"
  ctest --test-dir "$build" --output-on-failure || fail "the Windows tests failed"
}

# The staged programs under wine against the simulated unit of this machine (tests/wine): vu1ctl.exe
# and vu1tool.exe over TCP and through a wine COM port on the unit's pseudo-terminal, and
# vu1-sim.exe serving this machine's vu1ctl. The Linux side comes from the test command's Release
# build (configured here when it is missing); the wine prefix is one of its own.
wine_e2e_tests() {
  local linux=build-release-g++ wineprefix
  [ -f "$linux/build.ninja" ] ||
    cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  nice cmake --build "$linux" -j2 --target vu1_wine_tests vu1ctl
  wineprefix=$(cd "$build" && pwd)/wineprefix-e2e
  VU1_WINDOWS_BIN=$(cd "$stage" && pwd) WINEPREFIX=$wineprefix WINEDEBUG=-all \
    WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' \
    "$linux/vu1_wine_tests" --gtest_brief=1 || fail "the wine end-to-end tests failed"
  WINEPREFIX=$wineprefix wineserver -k 2>/dev/null || true
}

# wine in the scratch prefix of the installer's test, with nothing of the SDK or the build on its
# path: the installed folder alone must be enough. No Mono or Gecko dialogs, and no menu entries
# made in the user's own desktop for the start-menu entry. wine hands no QT_* variable of Linux to
# a Windows program; WINEQT_* arrives there as QT_*, so those are the ones to clear (and to set).
scratch_wine() {
  env -u WINEPATH -u WINEQT_PLUGIN_PATH -u WINEQT_QPA_PLATFORM_PLUGIN_PATH WINEPREFIX="$prefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' "$@"
}

# Starts the installed window EXE offscreen and ends it once it stands: --version needs no Qt
# plugin, the window does (the platform from the installed plugins folder through qt.conf). The
# tool makes its data folder only after Qt's application object stands, so that folder is the
# sign; a window that ends before it fails the test.
window_test() {
  local data="$prefix/drive_c/vu1-window-test" log="$build/installed-vu1tool.log" pid waited=0
  WINEQT_QPA_PLATFORM=offscreen scratch_wine wine "$1" --data-dir 'C:\vu1-window-test' \
    >"$log" 2>&1 &
  pid=$!
  until [ -d "$data" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the installed vu1tool.exe ended before its window stood: $(cat "$log")"
    [ "$waited" -lt 120 ] || fail "the installed vu1tool.exe made no data folder in 120 s: $(cat "$log")"
    sleep 1
    waited=$((waited + 1))
  done
  scratch_wine wineserver -k
  wait "$pid" || true
  rm -rf "$data"
  echo "installed vu1tool.exe: the window stood offscreen"
}

# Installs the setup silently in a fresh wine prefix, starts the installed programs, uninstalls
# silently and checks that exactly our files went and the technician's data stayed.
installer_test() {
  prefix=$(cd "$build" && pwd)/wineprefix-install
  rm -rf "$prefix"
  echo "installer test: a fresh wine prefix in $prefix"
  scratch_wine wineboot --init >/dev/null 2>&1 || fail "wine could not make the prefix $prefix"
  scratch_wine wineserver -w

  scratch_wine wine "$setup" /S || fail "the silent install failed (exit code $?)"
  scratch_wine wineserver -w
  local dir="$prefix/drive_c/Program Files/VU1 Tool"
  [ -d "$dir" ] || fail "the silent install made no $dir"
  local expected installed
  expected=$( (staged_list; echo uninstall.exe) | LC_ALL=C sort)
  installed=$(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$installed" = "$expected" ] ||
    fail "the installed files differ from the staged ones:
$(diff <(echo "$expected") <(echo "$installed"))"
  local key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\vu1tool]'
  grep -qF "$key" "$prefix/system.reg" || fail "no uninstall entry $key in the 64-bit registry"
  local shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/VU1 Servicetool.lnk"
  if [ -f "$dir/vu1tool.exe" ]; then
    [ -f "$shortcut" ] || fail "no start-menu entry $shortcut"
  fi

  local out
  out=$(scratch_wine wine "$dir/vu1ctl.exe" --version 2>&1) ||
    fail "the installed vu1ctl.exe --version failed: $out"
  grep -qF "$(version)" <<<"$out" || fail "the installed vu1ctl.exe --version names no $(version): $out"
  echo "installed vu1ctl.exe --version: $(head -n 1 <<<"$out" | tr -d '\r')"
  if [ -f "$dir/vu1tool.exe" ]; then
    out=$(WINEQT_QPA_PLATFORM=offscreen scratch_wine wine "$dir/vu1tool.exe" --version 2>&1) ||
      fail "the installed vu1tool.exe --version failed: $out"
    grep -qF "$(version)" <<<"$out" ||
      fail "the installed vu1tool.exe --version names no $(version): $out"
    echo "installed vu1tool.exe --version: $(head -n 1 <<<"$out" | tr -d '\r')"
    window_test "$dir/vu1tool.exe"
  fi

  # The technician's settings and data, which the uninstaller must leave alone.
  local appdata settings data="$prefix/drive_c/PLW.txt"
  appdata=$(scratch_wine wine cmd /c 'echo %APPDATA%' | tr -d '\r')
  settings="$(scratch_wine winepath -u "$appdata" | tr -d '\r')/VU1/vu1tool.ini"
  mkdir -p "$(dirname "$settings")"
  echo '[General]' >"$settings"
  echo 'kept' >"$data"

  scratch_wine wine "$dir/uninstall.exe" /S || fail "the silent uninstall failed (exit code $?)"
  # The uninstaller runs on as a copy of itself and returns at once; wait until it has ended.
  scratch_wine wineserver -w
  [ ! -e "$dir" ] || fail "the uninstall left $dir: $(cd "$dir" && find . | tr '\n' ' ')"
  ! grep -qF "$key" "$prefix/system.reg" || fail "the uninstall left the entry $key"
  [ ! -e "$shortcut" ] || fail "the uninstall left $shortcut"
  if [ ! -f "$settings" ] || [ ! -f "$data" ]; then
    fail "the uninstall removed the technician's files"
  fi
  echo "installer test: installed, started, uninstalled; settings and data kept"

  # Installed into a folder the operator chose that holds a file of his own: the uninstall takes
  # back our files and leaves his, and the folder with it.
  local shared="$prefix/drive_c/VU1-shared"
  mkdir -p "$shared"
  echo 'his' >"$shared/notes.txt"
  scratch_wine wine "$setup" /S '/D=C:\VU1-shared' || fail "the install into C:\VU1-shared failed"
  scratch_wine wineserver -w
  [ -f "$shared/vu1ctl.exe" ] || fail "the install into C:\VU1-shared wrote no vu1ctl.exe"
  scratch_wine wine "$shared/uninstall.exe" /S || fail "the uninstall from C:\VU1-shared failed"
  scratch_wine wineserver -w
  [ "$(cd "$shared" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./notes.txt " ] ||
    fail "the uninstall from C:\VU1-shared left other than notes.txt: $(cd "$shared" && find .)"
  echo "installer test: a folder of the operator's own keeps his file"
  rm -rf "$prefix"
}

configure_build
[ -n "$(version)" ] || fail "no version in $build/generated/vu1_version.h"
stage_files
make_installer
if $testing; then
  windows_tests
  wine_e2e_tests
  installer_test
fi
