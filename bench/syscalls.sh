#!/usr/bin/env bash
# No work that need not be there: over a run of known calls (host times
# k x 0.02 s, cut in at k = 1, soft-start length 1 s, so calls 1 to 51 are
# inside the window), counts with strace every system call and with ltrace
# every library call GENERATOR.so makes, phase by phase. Fails unless
#   - outside the window a call makes no system call and no library call,
#   - inside it every call makes exactly one write (to descriptor 1) and
#     the two signal-mask changes around it, nothing else,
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

# System calls.
strace -f -qq -o "$WORK/strace" "$DRIVER" window "$CALLS" >/dev/null 2>"$WORK/stderr"
phases "$WORK/strace" | sed -E 's/^([a-z]+) ([0-9]+ +)?([a-z_0-9]+)\((.).*/\1 \3 \4/' |
  awk '{key = $1 " " $2 ($2 == "write" ? "(fd " $3 ")" : ""); n[key]++}
       END {for (k in n) print k, n[k]}' | sort >"$WORK/sys"

# Library calls made from GENERATOR.so, and the driver's markers.
ltrace -o "$WORK/ltrace" -e 'write@MAIN' -e '@GENERATOR.so' "$DRIVER" window "$CALLS" \
  >/dev/null 2>>"$WORK/stderr"
phases "$WORK/ltrace" | grep ' GENERATOR.so->' | sed -E 's/^([a-z]+) GENERATOR\.so->([A-Za-z_0-9]+).*/\1 \2/' |
  awk '{n[$1 " " $2]++} END {for (k in n) print k, n[k]}' | sort >"$WORK/lib"

echo "Run: $CALLS calls, $INSIDE inside the soft-start window, $OUTSIDE outside"
echo
echo "System calls (strace), phase, call, count:"
sed 's/^/  /' "$WORK/sys"
echo "Library calls from GENERATOR.so (ltrace), phase, function, count:"
sed 's/^/  /' "$WORK/lib"
echo

OUTSIDE_SYS=$(awk '$1 == "outside" {s += $NF} END {print s + 0}' "$WORK/sys")
OUTSIDE_LIB=$(awk '$1 == "outside" {s += $NF} END {print s + 0}' "$WORK/lib")
WINDOW_WRITES=$(awk '$1 == "window" && $2 == "write(fd" && $3 == "1)" {print $4; f = 1} END {if (!f) print 0}' "$WORK/sys")
OTHER_WRITES=$(awk '$1 == "window" && $2 == "write(fd" && $3 != "1)" {s += $4} END {print s + 0}' "$WORK/sys")
ALLOCS=$(awk '$2 ~ /^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|memalign|valloc|_Zn[wa].*|_Zd[la].*)$/ {s += $3} END {print s + 0}' "$WORK/lib")
IMPORTS=$(nm -D --undefined-only "$MODULE" | awk '{print $NF}' | sed 's/@.*//' |
  grep -cE '^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|memalign|valloc|_Zn[wa].*|_Zd[la].*)$' || true)

WINDOW_MASKS=$(awk '$1 == "window" && $2 == "rt_sigprocmask" {print $NF; f = 1} END {if (!f) print 0}' "$WORK/sys")
WINDOW_OTHERS=$(awk '$1 == "window" && $2 != "write(fd" && $2 != "rt_sigprocmask" {s += $NF} END {print s + 0}' "$WORK/sys")

echo "Outside the window: $OUTSIDE_SYS system calls, $OUTSIDE_LIB library calls in $OUTSIDE calls"
echo "Inside the window: $WINDOW_WRITES writes to descriptor 1 in $INSIDE calls ($OTHER_WRITES to others)"
echo "Allocations: $ALLOCS calls; allocation functions imported by GENERATOR.so: $IMPORTS"

[ "$OUTSIDE_SYS" -eq 0 ] || fail "system calls outside the soft-start window"
[ "$OUTSIDE_LIB" -eq 0 ] || fail "library calls outside the soft-start window"
[ "$WINDOW_WRITES" -eq "$INSIDE" ] || fail "expected exactly one write per call inside the window"
[ "$OTHER_WRITES" -eq 0 ] || fail "writes to a descriptor other than 1"
[ "$WINDOW_MASKS" -eq $((2 * INSIDE)) ] || fail "expected exactly two signal-mask changes per call inside the window"
[ "$WINDOW_OTHERS" -eq 0 ] || fail "system calls inside the window beyond the write and the mask changes"
[ "$ALLOCS" -eq 0 ] || fail "heap allocation during calls"
[ "$IMPORTS" -eq 0 ] || fail "GENERATOR.so imports an allocation function"
[ "$FAILED" -eq 0 ] && echo "OK"
exit "$FAILED"
