#!/usr/bin/env bash
# Simulated steps per second of genhost for a scenario at 1 kHz over 600 s,
# once writing every step to CSV and once with the summary only; then, from
# callgrind over the first 60 s of the same runs, the library's share of
# every instruction genhost executes (inclusive of generator_slip): the
# figure that says how much of a run is the host's own bookkeeping, and one
# that holds still on a shared machine where wall-clock time does not.
set -euo pipefail
genhost=$1 library=$2 scenario=$3
steps=600000
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

measure() {
    local start end
    start=$(date +%s.%N)
    "$genhost" simulate "$library" "$scenario" --step 0.001 --end 600 "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v n="$steps" 'BEGIN { printf "%.3f s, %.0f steps/s\n", e - s, n / (e - s) }'
}

library_share() {
    local profile="$scratch/callgrind.out"
    valgrind --tool=callgrind --callgrind-out-file="$profile" \
        "$genhost" simulate "$library" "$scenario" --step 0.001 --end 60 "$@" >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$profile" | awk '
        /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
        /:generator_slip / && !inside { gsub(",", "", $1); inside = $1 }
        END { printf "library %.1f %% of %.0f instructions per step (%.0f inside generator_slip)\n",
                     100 * inside / total, total / 60000, inside / 60000 }'
}

echo "genhost simulate $(basename "$scenario"), 1 kHz, 600 s ($steps steps, 4 library calls each):"
echo "  without CSV: $(measure)"
echo "  with CSV:    $(measure -o "$scratch/run.csv" --output-every 1)  ($(du -h "$scratch/run.csv" | cut -f1) written)"
if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
    echo "callgrind, the first 60 s (60000 steps):"
    echo "  without CSV: $(library_share)"
    echo "  with CSV:    $(library_share -o "$scratch/profiled.csv" --output-every 1)"
else
    echo "(valgrind not installed: no profile shares)"
fi
