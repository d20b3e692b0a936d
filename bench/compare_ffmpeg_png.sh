#!/usr/bin/env bash
# PNG to PNG, end to end, against ffmpeg: a photo-like 24-megapixel 8-bit RGB
# picture graded by ffmpeg's lut3d (trilinear) with the effect's own table
# (the render benchmark's settings, written as a .cube at full float
# precision) and by huedial-render and huedial-filter with the same settings,
# each reading the PNG and writing a PNG, on all threads. Runs PAIRS
# interleaved rounds (ffmpeg, huedial-render, huedial-filter) and prints each
# run's wall time, peak memory and file size, then the medians and ratios.
# First it checks that the pictures agree: every colour sample equal or one
# level up (Huedial rounds to nearest where lut3d truncates).
# Usage: bench/compare_ffmpeg_png.sh [build dir]   (PAIRS=5, SIZE=6000x4000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$root/build}}
render=$build/hosts/render/huedial-render
filter=$build/hosts/filter/huedial-filter
peer=$build/bench/aex/bench_aex_peer
for tool in "$render" "$filter" "$peer"; do
  if [[ ! -x $tool ]]; then
    echo "compare_ffmpeg_png.sh: $tool not built" \
      "(cmake --build $build --target huedial-render huedial-filter bench_aex_peer)" >&2
    exit 1
  fi
done
for command in ffmpeg /usr/bin/time; do
  command -v "$command" >/dev/null || { echo "compare_ffmpeg_png.sh: $command missing (scripts/install-deps.sh)" >&2; exit 1; }
done

pairs=${PAIRS:-5}
size=${SIZE:-6000x4000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The effect starts from the built-in theme wherever it runs: no user themes.
export APPDATA=$work/appdata
mkdir -p "$APPDATA"
settings=(--angle 100 --strength 80 --hue 150 --chroma 120 --luminance 90)

# Photo-like: smooth colour fields with fine grain, slightly soft, as a camera
# gives them; written by ffmpeg as an 8-bit RGB PNG.
ffmpeg -hide_banner -loglevel error -f lavfi -i "gradients=s=$size:n=6:type=spiral:speed=0.01:seed=7" \
  -vf "noise=alls=14:allf=u,gblur=sigma=0.8,format=rgb24" -frames:v 1 -y "$work/photo.png"
"$peer" table "$work/table.cube"
lut="lut3d=file=$work/table.cube:interp=trilinear"

# The command line of each side writing $2.
command_of() { # side output
  case $1 in
    ffmpeg) echo ffmpeg -hide_banner -loglevel error -threads 0 -i "$work/photo.png" -vf "$lut" -frames:v 1 -y "$2" ;;
    render) echo "$render" "${settings[@]}" "$work/photo.png" "$2" ;;
    filter) echo "$filter" "${settings[@]}" "$work/photo.png" "$2" ;;
  esac
}

echo "== pictures ($size, $(du -h "$work/photo.png" | cut -f1) input)"
for side in ffmpeg render filter; do
  # shellcheck disable=SC2046
  $(command_of "$side" "$work/$side.png") >/dev/null 2>&1
done
for side in render filter; do
  echo -n "huedial-$side against ffmpeg: "
  "$peer" compare "$work/$side.png" "$work/ffmpeg.png"
done

# "seconds kilobytes" of one run: wall time and peak resident memory.
measure() { # side output
  # shellcheck disable=SC2046
  /usr/bin/time -f "%e %M" -o "$work/time" $(command_of "$1" "$2") >/dev/null 2>&1
  cat "$work/time"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== $pairs interleaved rounds on $(nproc) threads (load at start: $(cut -d' ' -f1-3 /proc/loadavg))"
declare -A wall memory bytes
for ((i = 1; i <= pairs; i++)); do
  line="  round $i:"
  for side in ffmpeg render filter; do
    read -r seconds kilobytes < <(measure "$side" "$work/$side.png")
    wall[$side]+="$seconds " memory[$side]+="$kilobytes " bytes[$side]=$(stat -c %s "$work/$side.png")
    line+=" $side ${seconds} s ${kilobytes} KB,"
  done
  echo "${line%,}"
done
echo "== medians (load at end: $(cut -d' ' -f1-3 /proc/loadavg))"
# shellcheck disable=SC2086
ff_wall=$(median ${wall[ffmpeg]}) ff_mem=$(median ${memory[ffmpeg]})
for side in ffmpeg render filter; do
  # shellcheck disable=SC2086
  w=$(median ${wall[$side]}) m=$(median ${memory[$side]})
  awk -v s="$side" -v w="$w" -v m="$m" -v b="${bytes[$side]}" -v fw="$ff_wall" -v fm="$ff_mem" -v fb="${bytes[ffmpeg]}" \
    'BEGIN { printf "%-7s %6.2f s (ffmpeg / this: %.2fx)  %7.1f MB peak (%.2fx ffmpeg)  %6.1f MB file (%.3fx ffmpeg)\n",
             s, w, fw / w, m / 1024, m / fm, b / 1e6, b / fb }'
done
echo "goal: huedial-render and huedial-filter at least as fast as ffmpeg (stretch 2x), huedial-render in no more" \
  "memory than ffmpeg, files at most 1.1x ffmpeg's"
