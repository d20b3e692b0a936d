#!/usr/bin/env bash
# Renders one 3840x2160 frame single-threaded with ffmpeg's trilinear lut3d
# (a 32-point .cube) and with Huedial.aex in the simulated host, and prints
# both pixel costs and their ratio. Usage: bench/compare_ffmpeg.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$root/build}}
bench=$build/bench/aex/bench_aex
if [[ ! -x $bench ]]; then
  echo "compare_ffmpeg.sh: $bench not built (cmake --build $build --target bench_aex)" >&2
  exit 1
fi
command -v ffmpeg >/dev/null || { echo "compare_ffmpeg.sh: ffmpeg not installed (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
width=3840 height=2160 frames=10

# A 32-point table that moves every colour, so no shortcut applies.
awk 'BEGIN {
  n = 32; print "LUT_3D_SIZE " n
  for (b = 0; b < n; b++) for (g = 0; g < n; g++) for (r = 0; r < n; r++)
    printf "%.6f %.6f %.6f\n", (r/(n-1))^0.8, 0.1 + 0.8*g/(n-1), (b/(n-1))^1.2
}' > "$work/table.cube"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=${width}x${height}:rate=1" \
  -frames:v 1 -pix_fmt rgba -f rawvideo "$work/frame.rgba"

ffmpeg_seconds() { # filter graph -> real seconds for $frames frames on one thread
  ffmpeg -hide_banner -nostats -benchmark -threads 1 -filter_threads 1 \
    -f rawvideo -pix_fmt rgba -s "${width}x${height}" -stream_loop $((frames - 1)) -i "$work/frame.rgba" \
    -vf "$1" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -1
}
with_lut=$(ffmpeg_seconds "lut3d=file=$work/table.cube:interp=trilinear")
without=$(ffmpeg_seconds "null")

"$bench" --benchmark_filter='render/depth:(8|16)/threads:' --benchmark_format=json \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

python3 - "$work/ours.json" "$with_lut" "$without" "$width" "$height" "$frames" <<'PY'
import json, sys
ours, with_lut, without, w, h, frames = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), *map(int, sys.argv[4:])
pixels = w * h * frames
ff = (with_lut - without) / pixels * 1e9
ff_total = with_lut / pixels * 1e9
print(f"ffmpeg lut3d trilinear, 1 thread: {ff:.2f} ns/pixel (filter only; {ff_total:.2f} with decoding)")
single8 = None
for b in json.load(open(ours))["benchmarks"]:
    print(f"huedial {b['name']}: {b['ns_per_pixel']:.2f} ns/pixel")
    if b["name"].startswith("render/depth:8/threads:1/"):
        single8 = b["ns_per_pixel"]
if single8:
    print(f"ratio (ffmpeg / huedial, 8-bit, 1 thread): {ff / single8:.2f}x  (target: at least 2x)")
PY
