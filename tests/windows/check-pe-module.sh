#!/usr/bin/env bash
# Reads the tables of a built GENERATOR.dll and fails on anything a Windows
# host could trip over:
#   - the export table holds one entry, named exactly generator_slip (no
#     stdcall decoration, no underscore, no second spelling, no ordinal-only
#     entry);
#   - it imports only from DLLs every Windows has: KERNEL32.dll, msvcrt.dll;
#   - 32-bit: no x87 arithmetic, conversion, comparison or control-word load
#     anywhere in the module, so every result comes from SSE2 doubles and is
#     the same bits as on the other builds. Loads, stores and sign changes
#     of the x87 stack are exact and allowed: the 32-bit calling convention
#     returns floats on it.
#   check-pe-module.sh OBJDUMP DLL 32|64
set -euo pipefail
objdump=$1 dll=$2 bits=$3
status=0
fail() { echo "check-pe-module: $dll: $*" >&2; status=1; }

headers=$("$objdump" -p "$dll")

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
          sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
address_entries=$(sed -n 's/^[[:space:]]*Export Address Table[[:space:]]*\([0-9a-fA-F]*\)$/\1/p' <<<"$headers" | head -n 1)
[ "$exports" = "generator_slip" ] || fail "exported names are [$(echo $exports)], not [generator_slip]"
[ "$address_entries" = "00000001" ] || fail "export address table has ${address_entries:-no} entries, not 1"

while read -r imported; do
  case "$imported" in
    KERNEL32.dll|msvcrt.dll) ;;
    *) fail "imports from $imported" ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

if [ "$bits" = 32 ]; then
  x87=$("$objdump" -d --no-show-raw-insn "$dll" | awk -F'\t' '
    /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ /, "", function_name) }
    NF >= 2 {
      split($2, words, " ")
      if (words[1] ~ /^(fadd|fsub|fmul|fdiv|fi|fsqrt|fprem|frndint|fscale|fxtract|f2xm1|fyl2x|fptan|fpatan|fsin|fcos|fcom|fucom|ftst|fxam|fldcw|fbld|fbstp|fcmov)/)
        print function_name " " words[1]
    }' | sort | uniq -c)
  [ -z "$x87" ] || fail "x87 arithmetic in the module:"$'\n'"$x87"
fi

[ $status -eq 0 ] && echo "check-pe-module: $dll: one export generator_slip; imports KERNEL32.dll, msvcrt.dll${bits/#32/; no x87 arithmetic}"
exit $status
