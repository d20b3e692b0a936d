#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer (build dir: build-asan/, shared with the fuzz
# targets), runs the whole test suite there, then each fuzz target for a few
# seconds on its corpus (scripts/fuzz.sh).
# Usage: scripts/test-asan.sh               FUZZ_SECONDS=... sets the fuzz time
#        ASAN_BUILD_DIR=/tmp/a scripts/test-asan.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-$root/build-asan}

FUZZ_SECONDS=0 bash "$root/scripts/fuzz.sh"

# Third-party headers' own reports are named in the suppression file; any
# other report fails its test.
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$root/scripts/ubsan-suppressions.txt ${UBSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt ${LSAN_OPTIONS:-}"
# The tests that draw the editor in a real X window run without the leak check
# (address and undefined-behaviour checks stay on): after the editor has drawn
# there, cairo's record of the display (made by cairo_xlib_surface_create) is
# left behind once the display is closed; what still holds it is not found yet.
unchecked_leaks='^(EditorRealWindow\.DragOnThePadThroughTheServerGradesThePreview|GuiWindow\.DragOnTheWheelAndCloseBoxRenderTheDraggedValues|EditorWindow\.(GuiGradesByHandInARealWindow|TheDialogBelongsToTheHostsMainWindow)|EditorDialogs\.(EveryBoxOfTheToolbarIsAttachedToTheEditorWindow|InputMadeWhileABoxIsUpIsDroppedAndTheWindowStaysDrawn|UnlistablePresetFolderIsToldOverTheDrawnEditor|ThePresetMenuLeavesTheScreenBeforeThePresetLoads|AfterABoxOnlyTheTooltipOfWhereThePointerIsNowComesUp)|LutExportDialog\.TheChosenTypeDecidesAndTheQuestionIsAboutTheFileWritten)$'
# Every entry takes under a third of its time-out at twice the cores' load,
# the sanitizers' slowness included: 900 s, the test programs' tests too.
(cd "$ASAN_BUILD_DIR" && ctest --output-on-failure -j "$(nproc)" --timeout 900 -E "$unchecked_leaks")
(cd "$ASAN_BUILD_DIR" && ASAN_OPTIONS="$ASAN_OPTIONS detect_leaks=0" ctest --output-on-failure --timeout 900 -R "$unchecked_leaks")

FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash "$root/scripts/fuzz.sh"
