#!/usr/bin/env bash
# Runs the replay program over the call file and compares what came out with
# what every build must give, byte for byte.
#
#   run-replay.sh MODE WORK_DIR CALL_FILE MODULE EXPECTED_DIR -- REPLAY_COMMAND...
#
# MODE capture: the replay program captures its own standard output one write
#               at a time; its results (outputs and writes per call) must equal
#               EXPECTED_DIR/expected-results.txt.
# MODE file:    standard output goes to a file; MODE pipe: through a pipe.
#               The bytes that arrive must equal EXPECTED_DIR/expected-stdout.txt
#               and the outputs must be those of the captured run.
# MODE broken-pipe: standard output is a pipe whose reader has gone. The
#               host must live on and the outputs must be those of the
#               captured run.
# REPLAY_COMMAND is the replay program, after the emulator for a cross build.
set -euo pipefail

mode=$1 work=$2 calls=$3 module=$4 expected=$5
shift 5
[ "${1:-}" = "--" ] && shift
mkdir -p "$work"

same() {  # same ACTUAL EXPECTED WHAT
  if ! cmp -s "$1" "$2"; then
    echo "run-replay: $3 differ from $2:" >&2
    diff "$1" "$2" | head -n 20 >&2 || true
    exit 1
  fi
}

outputs_only() {  # the results without the captured writes
  sed -E 's/ ".*$//' "$1"
}

case $mode in
  capture)
    "$@" --capture "$calls" "$module" "$work/results-capture.txt"
    same "$work/results-capture.txt" "$expected/expected-results.txt" "results"
    ;;
  file)
    "$@" "$calls" "$module" "$work/results-file.txt" > "$work/stdout-file.txt"
    same "$work/stdout-file.txt" "$expected/expected-stdout.txt" "standard output bytes (to a file)"
    outputs_only "$expected/expected-results.txt" > "$work/expected-outputs-$mode.txt"
    same "$work/results-file.txt" "$work/expected-outputs-$mode.txt" "outputs"
    ;;
  pipe)
    "$@" "$calls" "$module" "$work/results-pipe.txt" | cat > "$work/stdout-pipe.txt"
    same "$work/stdout-pipe.txt" "$expected/expected-stdout.txt" "standard output bytes (through a pipe)"
    outputs_only "$expected/expected-results.txt" > "$work/expected-outputs-$mode.txt"
    same "$work/results-pipe.txt" "$work/expected-outputs-$mode.txt" "outputs"
    ;;
  broken-pipe)
    # The reader has exited before the first line is written.
    exec {to_nowhere}> >(:)
    wait $! 2>/dev/null || true
    "$@" "$calls" "$module" "$work/results-broken.txt" >&"$to_nowhere"
    exec {to_nowhere}>&-
    outputs_only "$expected/expected-results.txt" > "$work/expected-outputs-$mode.txt"
    same "$work/results-broken.txt" "$work/expected-outputs-$mode.txt" "outputs"
    ;;
  *)
    echo "run-replay: unknown mode $mode" >&2
    exit 2
    ;;
esac
