#!/usr/bin/env bash
# Builds the theme download tests with ThreadSanitizer in a build directory of
# their own and runs them: the download client is the one part of Huedial
# that starts a thread of its own.
# Usage: scripts/test-tsan.sh              (build dir: build-tsan/)
#        TSAN_BUILD_DIR=/tmp/t scripts/test-tsan.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
jobs=$(nproc)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHUEDIAL_TSAN=ON -DHUEDIAL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target download_tests

# ThreadSanitizer cannot map its shadow memory when the kernel randomises
# mappings with many bits ("unexpected memory mapping"); running without
# address-space randomisation avoids that where setarch is allowed.
run=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"${run[@]}" "$build/tests/download/download_tests"
