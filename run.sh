#!/usr/bin/env bash
# The main job: render an image through the plug-in as a host would.
# The render command arrives with the After Effects adapter; until then this
# builds everything and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "run.sh: built in $build. Rendering through the plug-in is not available yet."
