#!/usr/bin/env bash
# Installs what is missing, builds Huedial and runs every test.
# Usage: scripts/test.sh            (build dirs: build/, build-tsan/, build-asan/, build-win32/)
#        BUILD_DIR=/tmp/b scripts/test.sh   (and /tmp/b-tsan, /tmp/b-asan, /tmp/b-win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

# Window and dialog tests need an X server; start a private Xvfb when none is there.
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: otherwise the server starts over, slowly, each time its last client leaves.
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi

# The threaded paths (theme downloads, threaded rendering, the theme
# collection) also run under ThreadSanitizer, in a build of their own.
TSAN_BUILD_DIR=${TSAN_BUILD_DIR:-$build-tsan} bash "$root/scripts/test-tsan.sh"

# Every entry takes under a third of its time-out at twice the cores' load:
# 300 s for each test of the test programs, 900 s for the memory sweep's
# entries, 600 s for any other.
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

# The whole suite again under AddressSanitizer (leaks on) and
# UndefinedBehaviorSanitizer, then every fuzz target for 20 s on its corpus,
# all from one clang build.
ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-$build-asan} bash "$root/scripts/test-asan.sh"

# The Windows side: cross-built with mingw-w64 and tested under Wine, on the
# same display.
BUILD_DIR="$build" bash "$root/scripts/test-windows.sh"
