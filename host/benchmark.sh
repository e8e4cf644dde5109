#!/usr/bin/env bash
# Simulated steps per second of genhost for a scenario at 1 kHz over 600 s,
# once writing every step to CSV and once with the summary only.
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

echo "genhost simulate $(basename "$scenario"), 1 kHz, 600 s ($steps steps, 4 library calls each):"
echo "  without CSV: $(measure)"
echo "  with CSV:    $(measure -o "$scratch/run.csv" --output-every 1)  ($(du -h "$scratch/run.csv" | cut -f1) written)"
