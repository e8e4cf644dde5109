#!/usr/bin/env bash
# Same bits from two builds: builds GENERATOR.so of a git revision (default
# the branch point from main) with the linux preset in a scratch directory,
# and compares it, output float by output float and byte by byte of standard
# output, with this tree's build over generated runs (see bitcompare.cpp).
#
#   bench/bitcompare.sh [REVISION] [BUILD_DIR] [RUNS] [CALLS_PER_RUN]
set -euo pipefail
cd "$(dirname "$0")/.."
REVISION=${1:-$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)}
BUILD=${2:-build/bench}
RUNS=${3:-20000}
CALLS=${4:-200}
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

git archive "$REVISION" | tar -x -C "$SCRATCH"
cmake -S "$SCRATCH" -B "$SCRATCH/build" -DCMAKE_BUILD_TYPE=Release -DGENERATOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$SCRATCH/build" --target GENERATOR -j 8 >/dev/null
echo "reference: $(git rev-parse --short "$REVISION"), candidate: $BUILD/GENERATOR.so"
"$BUILD/bench/bitcompare" "$SCRATCH/build/GENERATOR.so" "$BUILD/GENERATOR.so" "$RUNS" "$CALLS"
