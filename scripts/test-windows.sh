#!/usr/bin/env bash
# Cross-builds the Windows side (mingw-w64) and runs its tests under Wine.
# Needs the native build first: the resource bytes come from its producers.
# Usage: scripts/test-windows.sh     (native build: build/, cross build: build-win32/)
#        BUILD_DIR=/tmp/b scripts/test-windows.sh    (and /tmp/b-win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${BUILD_DIR:-$root/build}
cross=${WIN32_BUILD_DIR:-${native%/}-win32}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

# From the native build: the resource producers, and the tools and modules
# whose outputs the Windows tools must repeat byte for byte.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$native" -j "$jobs" --target huedial_builtin_theme huedial_aex_pipl huedial_ps_resources \
  huedial_artwork huedial-render huedial-filter huedial-aehost huedial-pshost

cmake -S "$root" -B "$cross" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DHUEDIAL_NATIVE_BUILD_DIR="$native"
cmake --build "$cross" -j "$jobs"

# One Wine prefix for the build folder (its first start is the slow part),
# no Mono or Gecko installers, no Wine debug chatter.
export WINEPREFIX="$cross/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_log="$cross/wine.log"

xvfb_pid=
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    # Ends the prefix's Wine processes, then its server.
    timeout 30 wineserver -k >>"$wine_log" 2>&1 || true
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Windows and message boxes need a display.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 131 170); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi

# A persistent server, so each Wine run does not start (and wait for) its
# own. It and the services the prefix start write to the log, never to the
# test runner's output, which would otherwise stay open after the tests.
wineserver -f -p >"$wine_log" 2>&1 </dev/null &
server_pid=$!
timeout 300 wine wineboot --init >>"$wine_log" 2>&1 </dev/null
# Xvfb has no window manager: Wine would wait for one to map each managed
# window (about two seconds a window or message box).
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$wine_log" 2>&1 </dev/null
# A program that crashes gets its backtrace written to its output and ends;
# Wine's crash dialog would keep it waiting for a click until the time-out.
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$wine_log" 2>&1 </dev/null

cd "$cross"
# Every entry takes under a third of its time-out at twice the cores' load:
# the Wine test programs have 600 s or 300 s each (the longest took 42 s at
# load 15), any other entry 600 s.
ctest --output-on-failure --timeout 600
