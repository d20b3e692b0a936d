#!/usr/bin/env bash
# The main job: build the tools, then render the built-in sample chart
# through the Huedial.aex effect module in the simulated After Effects host
# and through the Huedial.8bf filter module in the simulated Photoshop, with
# the built-in theme.
#   ./run.sh [-j N] [options for both commands]
# Options for both commands: --angle, --strength, --hue, --chroma,
# --luminance, --depth and --threads (for example --angle 200 --strength 100
# or --depth 16). -j N (or JOBS=N) sets the build's parallel jobs (default:
# all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$root/build}
out=$root/out
jobs=${JOBS:-$(nproc)}

usage_error() {
  echo "run.sh: $1 (./run.sh [-j N] [--angle DEG] [--strength N] [--hue N] [--chroma N] [--luminance N]" \
    "[--depth 8|16] [--threads N])" >&2
  exit 2
}
whole_number() { [[ $1 =~ ^[0-9]+$ && $1 -ge 1 ]]; }

# The arguments are checked before anything is built or written: each must
# be one that both commands take, so neither refuses what the other ran with.
if [[ $# -gt 0 && $1 == -j* ]]; then
  if [[ $1 == -j ]]; then
    [[ $# -ge 2 ]] || usage_error "-j needs a number"
    jobs=$2
    shift 2
  else
    jobs=${1#-j}
    shift
  fi
fi
whole_number "$jobs" || usage_error "the number of jobs must be a whole number from 1, not \"$jobs\""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --angle | --strength | --hue | --chroma | --luminance | --depth | --threads)
      ((i + 1 < ${#args[@]})) || usage_error "${args[i]} needs a value"
      i=$((i + 1)) ;;
    *) usage_error "\"${args[i]}\" is not an option both commands take" ;;
  esac
done

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Every tool the README shows (the modules and their built-in theme come
# with them); tests and benchmarks are scripts/test.sh's business.
cmake --build "$build" -j "$jobs" --target huedial_tools
mkdir -p "$out"
trap 'rm -f "$out/.huedial-sample.new.png" "$out/.huedial-sample-filter.new.png"' EXIT
render=$build/hosts/render/huedial-render
filter=$build/hosts/filter/huedial-filter
"$render" --write-sample "$out/huedial-sample-input.png" >/dev/null
# Both results are made beside their names and take them together: a run
# that fails leaves the results of the last good run, never one of each.
"$render" --angle 120 --strength 80 "$@" "$out/huedial-sample-input.png" "$out/.huedial-sample.new.png"
"$filter" --angle 120 --strength 80 "$@" "$out/huedial-sample-input.png" "$out/.huedial-sample-filter.new.png"
mv -f "$out/.huedial-sample.new.png" "$out/huedial-sample.png"
mv -f "$out/.huedial-sample-filter.new.png" "$out/huedial-sample-filter.png"
echo "run.sh: the sample chart is $out/huedial-sample-input.png;"
echo "run.sh: rendered through $build/plugins/Huedial.aex to $out/huedial-sample.png"
echo "run.sh: filtered through $build/plugins/Huedial.8bf to $out/huedial-sample-filter.png"
