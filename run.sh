#!/usr/bin/env bash
# The main job: build, then render the built-in sample chart through the
# Huedial.aex effect module in the simulated After Effects host, with the
# built-in theme. Extra arguments go to huedial-render (for example
# --angle 200 --strength 100 or --depth 16).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$root/build}
out=$root/out
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the job needs: the module (with the built-in theme it carries)
# and the render tool; tests and benchmarks are scripts/test.sh's business.
cmake --build "$build" -j "$(nproc)" --target huedial_builtin_theme huedial_aex huedial-render
mkdir -p "$out"
render=$build/hosts/render/huedial-render
"$render" --write-sample "$out/huedial-sample-input.png" >/dev/null
"$render" --angle 120 --strength 80 "$@" "$out/huedial-sample-input.png" "$out/huedial-sample.png"
echo "run.sh: the sample chart is $out/huedial-sample-input.png;"
echo "run.sh: rendered through $build/plugins/Huedial.aex to $out/huedial-sample.png"
