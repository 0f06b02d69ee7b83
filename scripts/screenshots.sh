#!/usr/bin/env bash
# Renders the screenshots of the README and the AppStream metainfo into docs/screenshots/: the
# main window on both tabs, "Übersicht", the external PC window, the monitor and the logbook
# ("Betriebsbuch") of the visit, and the main window after the line was pulled, with a simulated
# unit, on a virtual X display (Xvfb) of 1366x768; then the same at a scale factor of 1.5, where
# the whole main window, and "Übersicht" opened over it, must still fit the screen; last the
# Windows build's window (vu1tool.exe under wine, in wine's own desktop with
# its window frames) connected to a simulated unit over the network.
#   bash scripts/screenshots.sh [BUILD_DIR]
# The Windows build is made by scripts/windows.sh in build-windows when its stage is missing.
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
# Only the screens of the scaled run are kept: its windows repeat the first run's; of the first
# run only the screen with the main window alone.
rm -f "$out"/vu1tool-scale1.5-{main-ortstexte,main-druckeremulator,uebersicht,ext-pc,monitor}.png
rm -f "$out"/vu1tool-scale1.5-{betriebsbuch,anlage-waehlen,neue-anlage,verbindung-verloren}.png
rm -f "$out"/vu1tool-screen-uebersicht.png

# vu1tool.exe under wine on its own virtual X display: a wine prefix of its own (no settings of
# the developer's), wine's virtual desktop of the screen's size, the unit on loopback.
wine_shot() {
  local stage=build-windows/stage sim_log prefix address
  [ -f "$stage/vu1tool.exe" ] || bash scripts/windows.sh
  cmake --build "$build" --target vu1-sim
  sim_log=$home/sim.log
  prefix=$home/wineprefix
  "$build/vu1-sim" --listen 127.0.0.1:0 --unpaced >"$sim_log" 2>&1 &
  local sim=$!
  for _ in $(seq 50); do
    address=$(grep -o 'listening on [0-9.:]*' "$sim_log" | head -n 1 | cut -d' ' -f3) || true
    [ -n "$address" ] && break
    sleep 0.1
  done
  [ -n "$address" ] || { echo "vu1-sim did not start" >&2; kill $sim; return 1; }
  # shellcheck disable=SC2016 # the script's variables are its own arguments
  XDG_CONFIG_HOME="$home" xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    set -euo pipefail
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine explorer "/desktop=vu1,1366x768" "$2/vu1tool.exe" --data-dir "C:\VU1" \
      --port "COM1=tcp://$3" &
    for _ in $(seq 240); do
      grep -q "connect request, answered" "$4" && break
      sleep 0.5
    done
    grep -q "connect request, answered" "$4" || { echo "vu1tool.exe did not connect" >&2; exit 1; }
    sleep 5
    QT_QPA_PLATFORM=xcb "$5/vu1_screenshots" --screen "$6/vu1tool-windows.png"
    wineserver -k' _ "$prefix" "$stage" "$address" "$sim_log" "$build" "$out"
  kill $sim
  echo "$out/vu1tool-windows.png"
}
wine_shot
ls -l "$out"
