#!/usr/bin/env bash
# Instructions per call of steady generation (generator cut in, outside the
# soft-start window, a new time step on every call, so both lags advance),
# without and with the brake switched on and off, counted by callgrind:
# repeatable where wall-clock time on a shared machine is not.
#
#   bench/callgrind.sh [BUILD_DIR] [CALLS]    (default build/bench, 100000)
#
# Counts only inside measured_calls of the call driver, after the first
# call has latched the parameters and the warm-up calls have settled the
# lags; prints the instructions executed inside generator_slip per call and
# the same with the driver's loop around it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/bench}
CALLS=${2:-100000}
GOAL=200

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
for WORKLOAD in steady braking; do
  valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_calls \
    "$BUILD/bench/call_driver" "$WORKLOAD" "$CALLS" >/dev/null 2>&1
  TOTAL=$(callgrind_annotate --inclusive=yes "$OUT" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  INSIDE=$(callgrind_annotate --inclusive=yes "$OUT" | awk '/:generator_slip / {gsub(",", "", $1); print $1; exit}')
  awk -v total="$TOTAL" -v inside="$INSIDE" -v calls="$CALLS" -v goal="$GOAL" -v workload="$WORKLOAD" 'BEGIN {
    printf "callgrind, %s, %d calls:\n", workload == "steady" ? "steady generation" : "steady generation, brake on and off every 64 calls", calls
    printf "  %.1f instructions per call inside generator_slip (goal %d)\n", inside / calls, goal
    printf "  %.1f instructions per call with the host loop around it\n", total / calls
  }'
done
