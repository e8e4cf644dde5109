#!/usr/bin/env bash
# Creates a fresh wine prefix for this build's tests.
#   init-wine-prefix.sh PREFIX -- WINE_COMMAND...
# WINE_COMMAND already names PREFIX in its environment; the old prefix, if
# any, is removed first so that no state of an earlier run carries over.
set -euo pipefail
prefix=$1
shift
[ "${1:-}" = "--" ] && shift
case "$prefix" in
  */wine-prefix) ;;
  *) echo "init-wine-prefix: refusing to remove $prefix: not a build's wine-prefix" >&2; exit 2 ;;
esac
rm -rf -- "$prefix"
"$@" wineboot --init
# wineboot returns before the server has written the registry out; wait for
# it, so that the tests start from a complete prefix.
wine=${*: -1}
WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -w
if [ ! -f "$prefix/system.reg" ]; then
  echo "init-wine-prefix: wine did not create $prefix" >&2
  exit 1
fi
