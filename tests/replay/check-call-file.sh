#!/usr/bin/env bash
# The kept call file must be exactly what its writer produces, so that a
# change to the writer cannot go unnoticed by the replay results.
#   check-call-file.sh MAKE_CALLS CALL_FILE
set -euo pipefail
if ! "$1" | cmp -s - "$2"; then
  echo "check-call-file: $2 is not what $1 writes; run 'make replay-expected' and review the change" >&2
  exit 1
fi
