#!/usr/bin/env bash
# No work that need not be there: over a run of known calls (host times
# k x 0.02 s, cut in at k = 1, soft-start length 1 s, so calls 1 to 51 are
# inside the window), counts with strace every system call and with ltrace
# every library call GENERATOR.so makes, phase by phase. Fails unless
#   - outside the window a call makes no system call and no library call,
#   - inside it every call makes exactly one write (to descriptor 1); in a
#     host with the default actions of SIGPIPE and SIGXFSZ, also the two
#     signal-mask changes around it, and in a host that ignores both,
#     nothing else: the window's opening reads the two dispositions and the
#     mask once (the default host stops reading at the first disposition),
#   - no call anywhere allocates (malloc, calloc, realloc, free, new, ...),
#   - and GENERATOR.so imports no allocation function at all.
#
#   bench/syscalls.sh [BUILD_DIR] [CALLS]    (default build/bench, 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/bench}
CALLS=${2:-1000}
INSIDE=51
OUTSIDE=$((CALLS - INSIDE))
DRIVER="$BUILD/bench/call_driver"
MODULE="$BUILD/GENERATOR.so"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# Per phase: the calls between the driver's markers on descriptor 2.
phases() {
  awk '/== window ==/ {phase = "window"; next}
       /== outside ==/ {phase = "outside"; next}
       /== end ==/ {phase = ""; next}
       phase != "" {print phase, $0}' "$1"
}

# One run of the driver in MODE under strace and ltrace; checks its figures.
# EXPECTED_MASKS: signal-mask calls in the window; EXPECTED_ACTIONS: reads
# of a disposition.
check_run() {
  local mode=$1 expected_masks=$2 expected_actions=$3
  strace -f -qq -o "$WORK/strace" "$DRIVER" "$mode" "$CALLS" >/dev/null 2>"$WORK/stderr"
  phases "$WORK/strace" | sed -E 's/^([a-z]+) ([0-9]+ +)?([a-z_0-9]+)\((.).*/\1 \3 \4/' |
    awk '{key = $1 " " $2 ($2 == "write" ? "(fd " $3 ")" : ""); n[key]++}
         END {for (k in n) print k, n[k]}' | sort >"$WORK/sys"

  # Library calls made from GENERATOR.so, and the driver's markers.
  ltrace -o "$WORK/ltrace" -e 'write@MAIN' -e '@GENERATOR.so' "$DRIVER" "$mode" "$CALLS" \
    >/dev/null 2>>"$WORK/stderr"
  phases "$WORK/ltrace" | grep ' GENERATOR.so->' | sed -E 's/^([a-z]+) GENERATOR\.so->([A-Za-z_0-9]+).*/\1 \2/' |
    awk '{n[$1 " " $2]++} END {for (k in n) print k, n[k]}' | sort >"$WORK/lib"

  echo "== $mode: $CALLS calls, $INSIDE inside the soft-start window, $OUTSIDE outside"
  echo "System calls (strace), phase, call, count:"
  sed 's/^/  /' "$WORK/sys"
  echo "Library calls from GENERATOR.so (ltrace), phase, function, count:"
  sed 's/^/  /' "$WORK/lib"

  local outside_sys outside_lib window_writes other_writes allocs window_masks window_actions window_others
  outside_sys=$(awk '$1 == "outside" {s += $NF} END {print s + 0}' "$WORK/sys")
  outside_lib=$(awk '$1 == "outside" {s += $NF} END {print s + 0}' "$WORK/lib")
  window_writes=$(awk '$1 == "window" && $2 == "write(fd" && $3 == "1)" {print $4; f = 1} END {if (!f) print 0}' "$WORK/sys")
  other_writes=$(awk '$1 == "window" && $2 == "write(fd" && $3 != "1)" {s += $4} END {print s + 0}' "$WORK/sys")
  allocs=$(awk '$2 ~ /^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|memalign|valloc|_Zn[wa].*|_Zd[la].*)$/ {s += $3} END {print s + 0}' "$WORK/lib")
  window_masks=$(awk '$1 == "window" && $2 == "rt_sigprocmask" {print $NF; f = 1} END {if (!f) print 0}' "$WORK/sys")
  window_actions=$(awk '$1 == "window" && $2 == "rt_sigaction" {print $NF; f = 1} END {if (!f) print 0}' "$WORK/sys")
  window_others=$(awk '$1 == "window" && $2 != "write(fd" && $2 != "rt_sigprocmask" && $2 != "rt_sigaction" {s += $NF} END {print s + 0}' "$WORK/sys")

  echo "Outside the window: $outside_sys system calls, $outside_lib library calls in $OUTSIDE calls"
  echo "Inside the window: $window_writes writes to descriptor 1 in $INSIDE calls ($other_writes to others),"
  echo "  $window_masks signal-mask calls, $window_actions disposition reads"
  echo "Allocations: $allocs calls"
  echo

  [ "$outside_sys" -eq 0 ] || fail "$mode: system calls outside the soft-start window"
  [ "$outside_lib" -eq 0 ] || fail "$mode: library calls outside the soft-start window"
  [ "$window_writes" -eq "$INSIDE" ] || fail "$mode: expected exactly one write per call inside the window"
  [ "$other_writes" -eq 0 ] || fail "$mode: writes to a descriptor other than 1"
  [ "$window_masks" -eq "$expected_masks" ] || fail "$mode: expected $expected_masks signal-mask calls in the window"
  [ "$window_actions" -eq "$expected_actions" ] || fail "$mode: expected $expected_actions disposition reads in the window"
  [ "$window_others" -eq 0 ] || fail "$mode: system calls inside the window beyond the write, the masks and the dispositions"
  [ "$allocs" -eq 0 ] || fail "$mode: heap allocation during calls"
}

check_run window $((2 * INSIDE)) 1
check_run window-ignoring 1 2

IMPORTS=$(nm -D --undefined-only "$MODULE" | awk '{print $NF}' | sed 's/@.*//' |
  grep -cE '^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|memalign|valloc|_Zn[wa].*|_Zd[la].*)$' || true)
echo "Allocation functions imported by GENERATOR.so: $IMPORTS"
[ "$IMPORTS" -eq 0 ] || fail "GENERATOR.so imports an allocation function"
[ "$FAILED" -eq 0 ] && echo "OK"
exit "$FAILED"
