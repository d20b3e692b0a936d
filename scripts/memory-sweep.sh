#!/usr/bin/env bash
# Runs both plug-ins and the tools short of memory: every run must end in
# success or in out of memory said as such ("not enough memory", -108 or
# PF_Err_OUT_OF_MEMORY), never in another error, an abort or a hang.
#   1. One allocation failed at a time, the k-th of a whole run of each module
#      (load, run, set-down) for every k, in a process of its own; the run is
#      then tried again in that process and compared byte for byte with a run
#      in a fresh process (tests/memory/allocation_fault_sweep).
#   2. The tools under address-space caps (ulimit -v), every megabyte from
#      8 MB to 320 MB: huedial-filter (plain and --gui), huedial-pshost menu
#      and action, huedial-render (plain and --gui); a failed run writes no
#      output.
# Usage: scripts/memory-sweep.sh [BUILD_DIR]            (the full sweep, some
#                                                        CPU-hours)
#        scripts/memory-sweep.sh --short [BUILD_DIR]    (every 5th allocation,
#                                                        every 40th megabyte)
#        SWEEP_FROM_MB=... SWEEP_TO_MB=... SWEEP_STEP_MB=... SWEEP_STRIDE=...
#        set the ranges; SWEEP_PARTS="allocations caps" the parts.
# Prints each run that breaks the rule and a summary; fails when there is one.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
short=0
if [ "${1:-}" = "--short" ]; then
  short=1
  shift
fi
build=$(cd "${1:-$root/build}" && pwd)
if [ $short = 1 ]; then
  stride=${SWEEP_STRIDE:-5} step_mb=${SWEEP_STEP_MB:-40}
else
  stride=${SWEEP_STRIDE:-1} step_mb=${SWEEP_STEP_MB:-1}
fi
from_mb=${SWEEP_FROM_MB:-8}
to_mb=${SWEEP_TO_MB:-320}
parts=${SWEEP_PARTS:-allocations caps}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's: a theme folder and a configuration folder of the
# sweep's own, no display (the editors are played by a user who closes them).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
unset DISPLAY
printf 'close\n' >"$work/close.txt"
export HUEDIAL_EDITOR_SCRIPT=$work/close.txt

broken=0

if [[ " $parts " == *" allocations "* ]]; then
  for module in ps aex; do
    "$build/tests/memory/allocation_fault_sweep" "$module" --stride "$stride" || broken=$((broken + 1))
  done
fi

filter=$build/hosts/filter/huedial-filter
pshost=$build/hosts/huedial-pshost
render=$build/hosts/render/huedial-render
[ -x "$pshost" ] || pshost=$(find "$build/hosts" -maxdepth 2 -name huedial-pshost -type f | head -1)

if [[ " $parts " == *" caps "* ]]; then
  photo=$work/photo.png
  "$render" --write-sample "$photo" --size 1200x800 >/dev/null || exit 1
  # The action replays a run from the menu, registered and recorded.
  "$pshost" --registry "$work/reg.bin" --record "$work/rec.act" menu "$photo" "$work/first.png" 2>/dev/null ||
    exit 1
  out=$work/out.png
  tools=(
    "huedial-filter|$filter --angle 200 --strength 70 $photo $out"
    "huedial-filter --gui|$filter --gui --angle 200 --strength 70 $photo $out"
    "huedial-pshost menu|$pshost menu $photo $out"
    "huedial-pshost action|$pshost --registry $work/reg.bin action $work/rec.act $photo $out"
    "huedial-render|$render --angle 200 --strength 70 $photo $out"
    "huedial-render --gui|$render --gui --angle 200 --strength 70 $photo $out"
  )
  for entry in "${tools[@]}"; do
    name=${entry%%|*} command=${entry#*|}
    ok=0 short_of_memory=0 not_loaded=0 faults=0
    for ((mb = from_mb; mb <= to_mb; mb += step_mb)); do
      rm -f "$out"
      # shellcheck disable=SC2086
      said=$(timeout 120 bash -c 'ulimit -v $1; shift; exec "$@"' _ $((mb * 1024)) $command 2>&1 >/dev/null)
      status=$?
      fault=
      if [ $status = 0 ]; then
        ok=$((ok + 1))
      elif [ $status = 124 ]; then
        fault="hangs"
      elif [ $status = 127 ] || [[ $said == *"error while loading shared libraries"* ]] ||
        [[ $said == *"cannot load"* ]] || [[ $said == *"failed to map segment"* ]]; then
        # Too little for the program or its module to be loaded at all.
        not_loaded=$((not_loaded + 1))
      elif [ $status != 1 ]; then
        fault="ends with status $status"
      elif [[ $said != *"memory"* ]] || [[ $said == *"unexpected"* ]] || [[ $said == *"(error -1)"* ]]; then
        fault="says otherwise than memory"
      elif [ -e "$out" ]; then
        fault="fails, yet writes its output"
      else
        short_of_memory=$((short_of_memory + 1))
      fi
      if [ -n "$fault" ]; then
        faults=$((faults + 1))
        printf '%s under %d MB: %s: %s\n' "$name" "$mb" "$fault" "$(printf '%s' "$said" | tail -3)"
      fi
    done
    printf '%s, caps %d to %d MB (every %d): %d succeeded, %d out of memory, %d too small to load, %d broke the rule\n' \
      "$name" "$from_mb" "$to_mb" "$step_mb" "$ok" "$short_of_memory" "$not_loaded" "$faults"
    [ $faults = 0 ] || broken=$((broken + 1))
  done
fi

[ $broken = 0 ]
