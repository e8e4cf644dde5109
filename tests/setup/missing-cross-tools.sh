#!/usr/bin/env bash
# On a machine without the cross compilers and wine, the check that `make
# test` runs before the Windows builds must fail and name each missing tool
# with the package that brings it, rather than let the Windows half be
# skipped. The machine is simulated by a search path that finds nothing.
#   missing-cross-tools.sh CHECK_CROSS_TOOLS
set -uo pipefail
bash=$(command -v bash)
message=$(env PATH=/nonexistent "$bash" "$1" 2>&1)
status=$?
failed=0
if [ $status -eq 0 ]; then
  echo "missing-cross-tools: the check passed with no tool on the search path" >&2
  failed=1
fi
for named in i686-w64-mingw32-g++ g++-mingw-w64-i686 x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64 \
             "wine (Debian package wine)"; do
  if ! grep -qF -- "$named" <<<"$message"; then
    echo "missing-cross-tools: the message does not name $named:" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] || { printf '%s\n' "$message" >&2; exit 1; }
