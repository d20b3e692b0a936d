#!/usr/bin/env bash
# Measures Huedial.aex against ffmpeg's lut3d filter (trilinear) on the same
# work: the built-in chart at 3840x2160, the effect's own table at the render
# benchmark's settings (written at full float precision for lut3d), 8 and 16
# bits, one thread and all threads. Runs PAIRS interleaved pairs per case
# (ffmpeg, then Huedial) and prints each pair's figures and ratio, then the
# medians; first it checks that the two outputs agree.
# Usage: bench/compare_ffmpeg.sh [build dir]   (PAIRS=5 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$root/build}}
bench=$build/bench/aex/bench_aex
peer=$build/bench/aex/bench_aex_peer
for tool in "$bench" "$peer"; do
  if [[ ! -x $tool ]]; then
    echo "compare_ffmpeg.sh: $tool not built (cmake --build $build --target bench_aex bench_aex_peer)" >&2
    exit 1
  fi
done
command -v ffmpeg >/dev/null || { echo "compare_ffmpeg.sh: ffmpeg not installed (scripts/install-deps.sh)" >&2; exit 1; }

pairs=${PAIRS:-5}
frames=20
pixels=$((3840 * 2160))
all=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The effect starts from the built-in theme wherever it runs: no user themes.
export APPDATA=$work/appdata
mkdir -p "$APPDATA"

"$peer" table "$work/table.cube"
for depth in 8 16; do "$peer" frame "$depth" "$work/frame$depth.png"; done
pix_fmt() { [[ $1 == 8 ]] && echo rgba || echo rgba64le; }
lut="lut3d=file=$work/table.cube:interp=trilinear"

echo "== outputs"
for depth in 8 16; do
  ffmpeg -hide_banner -loglevel error -i "$work/frame$depth.png" -vf "format=$(pix_fmt "$depth"),$lut" \
    -frames:v 1 -f rawvideo -pix_fmt "$(pix_fmt "$depth")" -y "$work/ffmpeg$depth.raw"
  "$peer" check "$depth" "$work/ffmpeg$depth.raw"
done

# ffmpeg decodes the frame once and loops it through the filter; a run with
# the same graph minus lut3d is taken off, leaving the filter's own time.
ffmpeg_seconds() { # depth threads filter-suffix
  ffmpeg -hide_banner -nostats -benchmark -threads 1 -i "$work/frame$1.png" -filter_complex_threads "$2" \
    -filter_complex "[0:v]format=$(pix_fmt "$1"),loop=loop=$((frames - 1)):size=1:start=0$3[out]" \
    -map "[out]" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -1
}
ffmpeg_ns() {
  local with without
  with=$(ffmpeg_seconds "$1" "$2" ",$lut")
  without=$(ffmpeg_seconds "$1" "$2" "")
  awk -v a="$with" -v b="$without" -v n=$((frames * pixels)) 'BEGIN { printf "%.3f", (a - b) / n * 1e9 }'
}
huedial_ns() { # depth threads
  "$bench" --benchmark_filter="^render/depth:$1/threads:$2/" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys; print("%.3f" % json.load(sys.stdin)["benchmarks"][0]["ns_per_pixel"])'
}

echo "== time per pixel, $pairs interleaved pairs per case (load: $(cut -d' ' -f1-3 /proc/loadavg))"
for depth in 8 16; do
  for threads in 1 "$all"; do
    ff_all=() ours_all=() ratios=()
    for ((i = 1; i <= pairs; i++)); do
      ff=$(ffmpeg_ns "$depth" "$threads")
      ours=$(huedial_ns "$depth" "$threads")
      ratio=$(awk -v a="$ff" -v b="$ours" 'BEGIN { printf "%.2f", a / b }')
      echo "  ${depth}-bit, $threads thread(s), pair $i: ffmpeg lut3d $ff ns/pixel, Huedial $ours ns/pixel, ratio ${ratio}x"
      ff_all+=("$ff") ours_all+=("$ours") ratios+=("$ratio")
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    echo "${depth}-bit, $threads thread(s): median ffmpeg lut3d $(median "${ff_all[@]}") ns/pixel," \
      "Huedial $(median "${ours_all[@]}") ns/pixel, median ratio $(median "${ratios[@]}")x" \
      "(goal: $([[ $threads == 1 ]] && echo 2 || echo 3)x)"
  done
done
