#!/usr/bin/env bash
# Instructions per FMU communication step (set the shaft speed, doStep, get
# torque and power), FMI 2.0 and 3.0, and per direct call of the channel
# module at the same time points, counted by callgrind in one run of this
# script; each FMU figure also as a multiple of the direct call's.
#
#   bench/fmu_callgrind.sh [BUILD_DIR] [STEPS]    (default build/bench, 100000)
#
# Counts only inside measured_steps of the driver: the whole step, the
# driver's loop and the cross-library calls included, on both sides.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/bench}
STEPS=${2:-100000}

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
count() {
  # The driver's warm-up runs inside measured_steps too: count a short run
  # and a long one and take the difference.
  local short long
  valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_steps \
    "$BUILD/bench/fmu_call_driver" "$1" 0 >/dev/null 2>&1
  short=$(callgrind_annotate "$OUT" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect=measured_steps \
    "$BUILD/bench/fmu_call_driver" "$1" "$STEPS" >/dev/null 2>&1
  long=$(callgrind_annotate "$OUT" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  echo $(( long - short ))
}
DIRECT=$(count direct)
echo "callgrind, $STEPS steps of steady generation, instructions per step:"
awk -v n="$DIRECT" -v steps="$STEPS" 'BEGIN { printf "  %-38s %8.1f\n", "direct call of the channel module", n / steps }'
for CASE in fmi2 fmi3 fmi2-switches fmi3-switches; do
  N=$(count "$CASE")
  awk -v n="$N" -v d="$DIRECT" -v steps="$STEPS" -v name="$CASE" 'BEGIN {
    printf "  %-38s %8.1f  (%.2f x direct)\n", name, n / steps, n / d
  }'
done
