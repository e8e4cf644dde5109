#!/usr/bin/env bash
# Instructions per steady call of the OpenFAST module, against the model
# itself (generator_slip of GENERATOR.so on the same steady workload) and
# against a module that only writes record 47, counted by callgrind:
# repeatable where wall-clock time on a shared machine is not.
#
#   bench/discon/callgrind.sh [BUILD_DIR] [CALLS]    (default build/bench, 100000)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/bench}
CALLS=${2:-100000}

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT

inside() {  # inside FUNCTION: inclusive instructions of FUNCTION in $OUT
  callgrind_annotate --inclusive=yes "$OUT" | awk -v f=":$1 " 'index($0, f) {gsub(",", "", $1); print $1; exit}'
}

valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_discon_calls \
  "$BUILD/bench/discon/discon_driver" "$BUILD/discon/libgenerator_discon.so" "$CALLS" >/dev/null 2>&1
MODULE=$(inside DISCON)
valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_discon_calls \
  "$BUILD/bench/discon/discon_driver" "$BUILD/bench/discon/discon_record_47.so" "$CALLS" >/dev/null 2>&1
ANCHOR=$(inside DISCON)
valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_calls \
  "$BUILD/bench/call_driver" steady "$CALLS" >/dev/null 2>&1
MODEL=$(inside generator_slip)

awk -v module="$MODULE" -v anchor="$ANCHOR" -v model="$MODEL" -v calls="$CALLS" 'BEGIN {
  printf "callgrind, OpenFAST module, a steady call after cut-in, %d calls:\n", calls
  printf "  %7.1f instructions per call inside the module'"'"'s DISCON\n", module / calls
  printf "  %7.1f instructions per call inside the model (generator_slip, the same steady workload)\n", model / calls
  printf "  %7.1f instructions per call inside the anchor'"'"'s DISCON (writes record 47 only)\n", anchor / calls
  printf "  %7.2f x the model (goal: at most 2)\n", module / model
}'
