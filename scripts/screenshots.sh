#!/usr/bin/env bash
# Renders the screenshots of the README and the AppStream metainfo into docs/screenshots/: the
# main window on both tabs, "Übersicht", the external PC window, the monitor and the logbook
# ("Betriebsbuch") of the visit, with a simulated unit, on a virtual X display (Xvfb) of
# 1366x768; then the same at a scale factor of 1.5, where the whole main window must still fit
# the screen.
#   bash scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/setup.sh xvfb xauth
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVU1_TESTS=OFF
cmake --build "$build" --target vu1_screenshots
out=docs/screenshots
mkdir -p "$out"
# A fresh settings folder, so no remembered window place or size of the developer's own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
shot() {  # shot PREFIX [VAR=VALUE]...
  local prefix=$1
  shift
  XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
    env "$@" "$build/vu1_screenshots" "$out" "$prefix"
}
shot vu1tool QT_SCALE_FACTOR=1
shot vu1tool-scale1.5 QT_SCALE_FACTOR=1.5
# Only the screen of the scaled run is kept: its windows repeat the first run's.
rm -f "$out"/vu1tool-scale1.5-{main-ortstexte,main-druckeremulator,uebersicht,ext-pc,monitor}.png
rm -f "$out"/vu1tool-scale1.5-{betriebsbuch,anlage-waehlen,neue-anlage}.png
ls -l "$out"
