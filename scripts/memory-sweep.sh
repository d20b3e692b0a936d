#!/usr/bin/env bash
# Runs both plug-ins and the tools short of memory: every run must end in
# success with the very bytes of a run with all the memory it wants, or in out
# of memory said as such ("not enough memory", -108 or PF_Err_OUT_OF_MEMORY),
# never in another error, an abort or a hang, and never leave a file behind.
#   1. The allocations of a whole run of each module (load, run, set-down),
#      operator new and malloc, calloc, realloc alike, in a process of its own
#      for each k (tests/memory/allocation_fault_sweep): only the k-th fails,
#      the run is then tried again in that process; every one from the k-th
#      on fails; and every block of 64 KiB or more from the k-th on fails,
#      the host's small ones still served, as under an address-space cap.
#      After a lasting shortage memory comes back and the run is tried again
#      on the module as the shortage left it, as a host keeps it loaded.
#      What runs again must give the bytes of a fresh process. The full
#      sweep also runs the start selector's test under every cap.
#   2. The tools under address-space caps (ulimit -v), every megabyte from
#      8 MB to 320 MB: huedial-filter (plain and --gui), huedial-pshost menu
#      and action, huedial-render (plain and --gui), huedial-aehost save
#      (plain and --gui) and render; the editors are played by a scripted
#      user who closes them. A success must write the bytes of the run without
#      a cap; a failure writes no output and changes no file it was given;
#      no run leaves anything else in its folder.
# Usage: scripts/memory-sweep.sh [BUILD_DIR]            (the full sweep)
#        scripts/memory-sweep.sh --short [BUILD_DIR]    (every 97th allocation,
#                                                        every 60th megabyte)
#        SWEEP_FROM_MB=... SWEEP_TO_MB=... SWEEP_STEP_MB=... SWEEP_STRIDE=...
#        set the ranges; SWEEP_PARTS="allocations caps" the parts;
#        SWEEP_TOOLS="huedial-render,huedial-aehost save" only those runs of
#        the caps part; SWEEP_JOBS=N runs N sweeps at a time (default: all
#        cores, two with --short).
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
  stride=${SWEEP_STRIDE:-97} step_mb=${SWEEP_STEP_MB:-60}
else
  stride=${SWEEP_STRIDE:-1} step_mb=${SWEEP_STEP_MB:-1}
fi
from_mb=${SWEEP_FROM_MB:-8}
to_mb=${SWEEP_TO_MB:-320}
parts=${SWEEP_PARTS:-allocations caps}
only_tools=${SWEEP_TOOLS:-}
if [ $short = 1 ]; then
  sweep_jobs=${SWEEP_JOBS:-2}
else
  sweep_jobs=${SWEEP_JOBS:-$(nproc)}
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's: a theme folder and a configuration folder of the
# sweep's own, no display (the editors are played by a user who closes them).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
unset DISPLAY
printf 'close\n' >"$work/close.txt"
export HUEDIAL_EDITOR_SCRIPT=$work/close.txt
# The editors ask for the theme server's manifest: a port where nothing
# answers, so that no run waits on the network.
export HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9/none

# Each sweep below runs as a job of its own, up to SWEEP_JOBS at a time
# (all cores for the full sweep, two for --short, which ctest runs beside
# other tests); its report is printed when all are done.
mkdir "$work/jobs"
launched=0
launch() {
  while [ "$(jobs -rp | wc -l)" -ge "$sweep_jobs" ]; do wait -n; done
  launched=$((launched + 1))
  ( "$@" >"$work/jobs/$launched.log" 2>&1; echo $? >"$work/jobs/$launched.status" ) &
}

if [[ " $parts " == *" allocations "* ]]; then
  # A module's k's are shared among the jobs: job j takes every
  # (stride * jobs)-th k from 1 + j * stride.
  for module in ps aex; do
    for shortage in "" --lasting --large; do
      for ((j = 0; j < sweep_jobs; j++)); do
        # shellcheck disable=SC2086
        launch "$build/tests/memory/allocation_fault_sweep" "$module" $shortage \
          --from $((1 + j * stride)) --stride $((stride * sweep_jobs))
      done
    done
  done
  # The start selector under every address-space cap; ctest takes every
  # sixth cap of it.
  if [ $short = 0 ]; then
    launch env HUEDIAL_CAP_STRIDE=1 "$build/tests/ps/test_ps" \
      --gtest_filter=OutOfMemory.EveryFailedAllocationOfTheStartSelectorEndsWithMinus108
  fi
fi

filter=$build/hosts/filter/huedial-filter
pshost=$build/hosts/huedial-pshost
render=$build/hosts/render/huedial-render
aehost=$build/hosts/huedial-aehost

# Runs a command under a cap in KB (or none) in a fresh run folder $run,
# seeded with a file of $work or none (-); sets said (its standard error)
# and status.
run_capped() {
  local cap=$1 seed=$2 command=$3
  rm -rf "$run" && mkdir "$run"
  [ "$seed" = - ] || cp "$work/$seed" "$run/$seed"
  # shellcheck disable=SC2086
  said=$(timeout -k 10 120 bash -c 'ulimit -v $1; shift; exec "$@"' _ "$cap" $command 2>&1 >/dev/null)
  status=$?
}

# Whether an output holds what the expected one does: the same bytes, or
# for a project (whose instance id is new at each save) the same state as
# huedial-aehost restores it.
same_output() {
  if [[ $1 == *.hdap ]]; then
    [ "$("$aehost" load "$1" 2>&1)" = "$("$aehost" load "$2" 2>&1)" ]
  else
    cmp -s "$1" "$2"
  fi
}

# One tool's runs under every cap: name, the output's name, the seeded file
# or -, and the command, which writes into $run.
sweep_caps() {
  local name=$1 output=$2 seed=$3 command=$4
  local expected=$run.expected.$output ok=0 short_of_memory=0 not_loaded=0 faults=0 mb fault left
  # What the run writes with all the memory it wants.
  run_capped unlimited "$seed" "$command"
  if [ $status != 0 ] || [ ! -f "$run/$output" ]; then
    printf '%s without a cap: ends with status %d: %s\n' "$name" "$status" "$(printf '%s' "$said" | tail -3)"
    return 1
  fi
  cp "$run/$output" "$expected"
  for ((mb = from_mb; mb <= to_mb; mb += step_mb)); do
    run_capped $((mb * 1024)) "$seed" "$command"
    fault=
    left=$(cd "$run" && find . -mindepth 1 ! -name "$output" ! -name "$seed" -printf '%P ')
    if [ $status = 124 ] || [ $status = 137 ]; then
      fault="hangs"
    elif [ -n "$left" ]; then
      fault="leaves $left"
    elif [ $status = 0 ]; then
      if [ ! -f "$run/$output" ]; then
        fault="succeeds without writing $output"
      elif ! same_output "$run/$output" "$expected"; then
        fault="succeeds with other bytes than without a cap"
      else
        ok=$((ok + 1))
      fi
    elif [ $status = 127 ] && [[ $said == *"error while loading shared libraries"* ]]; then
      # Too little for the program to be loaded at all.
      not_loaded=$((not_loaded + 1))
    elif [ $status != 1 ]; then
      fault="ends with status $status"
    elif [ -e "$run/$output" ]; then
      fault="fails, yet writes $output"
    elif [ "$seed" != - ] && ! cmp -s "$run/$seed" "$work/$seed"; then
      fault="fails, yet changes $seed"
    elif [[ $said == *"cannot load"* ]] || [[ $said == *"failed to map segment"* ]]; then
      # Too little for the module to be loaded at all.
      not_loaded=$((not_loaded + 1))
    elif [[ $said != *"memory"* ]] || [[ $said == *"unexpected"* ]] || [[ $said == *"(error -1)"* ]]; then
      fault="says otherwise than memory"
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
  [ $faults = 0 ]
}

if [[ " $parts " == *" caps "* ]]; then
  photo=$work/photo.png
  "$render" --write-sample "$photo" --size 1200x800 >/dev/null || exit 1
  # The action replays a run from the menu, registered and recorded; the
  # render reads a saved project.
  "$pshost" --registry "$work/reg.bin" --record "$work/rec.act" menu "$photo" "$work/first.png" >/dev/null 2>&1 ||
    exit 1
  "$aehost" save "$work/look.hdap" --angle 40 --strength 90 --hue 150 >/dev/null 2>&1 || exit 1
  # Each run writes into a folder of its own, which holds beforehand only
  # what the run may change (the action's registry): after the run it must
  # hold that and, after a success only, the output; nothing else.
  # name|output|seeded file or -|command, RUN standing for the folder
  tools=(
    "huedial-filter|out.png|-|$filter --angle 200 --strength 70 $photo RUN/out.png"
    "huedial-filter --gui|out.png|-|$filter --gui --angle 200 --strength 70 $photo RUN/out.png"
    "huedial-pshost menu|out.png|-|$pshost menu $photo RUN/out.png"
    "huedial-pshost action|out.png|reg.bin|$pshost --registry RUN/reg.bin action $work/rec.act $photo RUN/out.png"
    "huedial-render|out.png|-|$render --angle 200 --strength 70 $photo RUN/out.png"
    "huedial-render --gui|out.png|-|$render --gui --angle 200 --strength 70 $photo RUN/out.png"
    "huedial-aehost save|look.hdap|-|$aehost save RUN/look.hdap --angle 40 --strength 90 --hue 150"
    "huedial-aehost save --gui|look.hdap|-|$aehost save RUN/look.hdap --gui $photo"
    "huedial-aehost render|out.png|-|$aehost render $work/look.hdap $photo RUN/out.png"
  )
  n=0
  for entry in "${tools[@]}"; do
    IFS='|' read -r name output seed command <<<"$entry"
    [ -z "$only_tools" ] || [[ ",$only_tools," == *",$name,"* ]] || continue
    n=$((n + 1))
    run=$work/run-$n
    launch sweep_caps "$name" "$output" "$seed" "${command//RUN/$run}"
  done
fi

wait
broken=0
for ((i = 1; i <= launched; i++)); do
  cat "$work/jobs/$i.log"
  [ "$(cat "$work/jobs/$i.status")" = 0 ] || broken=$((broken + 1))
done
[ $broken = 0 ]
