#!/usr/bin/env bash
# Builds Huedial with clang under AddressSanitizer + UndefinedBehaviorSanitizer
# with the fuzz targets (build dir: build-asan/), then runs each fuzz target on
# its corpus fuzz/corpus/<target> for a bounded time. New inputs go to a
# scratch corpus that is thrown away; an input that breaks a target is kept as
# build-asan/fuzz-artifacts/<target>/crash-... and the script fails.
# Usage: scripts/fuzz.sh                     (every target, 20 s each)
#        FUZZ_SECONDS=600 scripts/fuzz.sh    (the long run)
#        scripts/fuzz.sh lut_cube_fuzz ...   (some targets)
#        FUZZ_SECONDS=0 scripts/fuzz.sh      (build only)
#        FUZZ_JOBS=3 runs that many targets at once (default: the cores)
#        ASAN_BUILD_DIR=/tmp/a scripts/fuzz.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
# The build runs sanitized programs too (the image generator): leaks inside
# system libraries are named in the suppression file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt ${LSAN_OPTIONS:-}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DHUEDIAL_SANITIZE=address,undefined -DHUEDIAL_FUZZ=ON -DHUEDIAL_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
[ "$seconds" -gt 0 ] || exit 0

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$root/fuzz/corpus" && ls)
fi

export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$root/scripts/ubsan-suppressions.txt ${UBSAN_OPTIONS:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run_target() {
  local t=$1 artifacts="$build/fuzz-artifacts/$1/"
  mkdir -p "$scratch/$t" "$scratch/$t-tmp" "$artifacts"
  # The targets' own scratch files go with the rest, also after a crash.
  if TMPDIR="$scratch/$t-tmp" "$build/fuzz/$t" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
       -artifact_prefix="$artifacts" "$scratch/$t" "$root/fuzz/corpus/$t" >"$scratch/$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -o 'number_of_executed_units: [0-9]*' "$scratch/$t.log" | grep -o '[0-9]*') runs in ${seconds} s"
  else
    echo "fuzz: $t FAILED (input kept in $artifacts)"
    tail -n 60 "$scratch/$t.log"
    touch "$scratch/$t.failed"
  fi
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
done
wait
! compgen -G "$scratch/*.failed" >/dev/null
