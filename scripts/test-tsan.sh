#!/usr/bin/env bash
# Builds the tests of Huedial's threaded paths with ThreadSanitizer in a build
# directory of their own and runs them: the download client, the one part that
# starts a thread of its own; the After Effects adapter, whose frames render
# on the host's threads while the user changes parameters on the main thread;
# and the theme collection, read while another thread adds themes.
# Usage: scripts/test-tsan.sh              (build dir: build-tsan/)
#        TSAN_BUILD_DIR=/tmp/t scripts/test-tsan.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
jobs=$(nproc)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHUEDIAL_TSAN=ON -DHUEDIAL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target download_tests test_aex test_theme

# ThreadSanitizer cannot map its shadow memory when the kernel randomises
# mappings with many bits ("unexpected memory mapping"); running without
# address-space randomisation avoids that where setarch is allowed.
run=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"${run[@]}" "$build/tests/download/download_tests"
# Only the tests that render on several threads; the rest of the program runs
# on one thread and is covered by the ordinary build.
"${run[@]}" "$build/tests/aex/test_aex" \
  --gtest_filter='HostIterate.*:Depths/module_render.*:Hosts/threaded_render.*'
# The collection's readers while another thread adds themes.
"${run[@]}" "$build/tests/theme/test_theme" --gtest_filter='Collection.*'
