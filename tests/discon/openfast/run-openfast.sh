#!/usr/bin/env bash
# Runs the real OpenFAST client against the controller-interface module:
# the shared deck copied to a scratch directory and pointed at the module,
# the start-up case (with a checkpoint at 4 s, restarted in a second run),
# the same start-up in an 11 m/s wind (the rotor runs away inside the
# soft-start window and the run leaves the model's operating range) and the
# emergency stop; then the checks of check-openfast.py.
#   run-openfast.sh SOURCE_DIR WORK_DIR MODULE CALLER
# Exits 77 (skipped) when the shared client is absent: it lives in
# ../shared/openfast beside the checkout (CI) or in /work/shared/openfast.
set -euo pipefail
source_dir=$1 work=$2 module=$3 caller=$4

client=
for candidate in "$source_dir/../shared/openfast" /work/shared/openfast; do
  if [ -x "$candidate/bin/openfast" ] && [ -d "$candidate/deck" ]; then
    client=$(cd "$candidate" && pwd)
    break
  fi
done
if [ -z "$client" ]; then
  echo "run-openfast: skipped: no OpenFAST client in $source_dir/../shared/openfast or /work/shared/openfast"
  exit 77
fi

rm -rf -- "$work"
mkdir -p "$work"
cp -r "$client/deck/." "$work/"
chmod -R u+w "$work"
# The start-up in 11 m/s, 10 s of it: a case of its own, named after itself.
cp -r "$work/startup" "$work/rated_wind"
mv "$work/rated_wind/startup.fst" "$work/rated_wind/rated_wind.fst"
sed -i 's/^\(\s*\)8\.0\(\s*HWindSpeed\)/\1 11.0\2/' "$work/rated_wind/InflowWind.dat"
grep -q '^\s*11\.0\s*HWindSpeed' "$work/rated_wind/InflowWind.dat" || { echo "run-openfast: cannot set HWindSpeed" >&2; exit 1; }
sed -i 's/^\(\s*\)30\.0\(\s*TMax\)/\1 10.0\2/' "$work/rated_wind/rated_wind.fst"
grep -q '^\s*10\.0\s*TMax' "$work/rated_wind/rated_wind.fst" || { echo "run-openfast: cannot set TMax" >&2; exit 1; }
for case in startup emergency_stop rated_wind; do
  sed -i "s|^\"[^\"]*\"\(\s*DLL_FileName\)|\"$module\"\1|" "$work/$case/ServoDyn.dat"
  grep -q "^\"$module\"" "$work/$case/ServoDyn.dat" || { echo "run-openfast: no DLL_FileName line in $case/ServoDyn.dat" >&2; exit 1; }
  # The module's CSV of every call, beside the case's other outputs.
  printf 'log = "%s.csv"\n' "$case" >> "$work/$case/generator.toml"
done
# A checkpoint every 4 s of the start-up: the first one, at step 640, falls
# inside the soft-start window.
sed -i 's/^\(\s*\)99999\(\s*ChkptTime\)/\1    4\2/' "$work/startup/startup.fst"
grep -q '^\s*4\s*ChkptTime' "$work/startup/startup.fst" || { echo "run-openfast: cannot set ChkptTime" >&2; exit 1; }

run() {  # run CASE ARGS...: OpenFAST must end normally
  local case=$1
  shift
  local log
  log=$work/$case/openfast-$(date +%s%N).txt
  if ! (cd "$work/$case" && "$client/bin/openfast" "$@") > "$log" 2> "$log.stderr" ||
     ! grep -q 'OpenFAST terminated normally' "$log"; then
    echo "run-openfast: OpenFAST $* in $case did not end normally:" >&2
    tail -n 20 "$log" "$log.stderr" >&2
    exit 1
  fi
  # The soft-start lines go to the module's log, and its warnings to the log
  # and standard error: never into OpenFAST's standard output.
  if grep -q 'softstarter\|operating range' "$log"; then
    echo "run-openfast: the module's lines on OpenFAST's standard output in $case" >&2
    exit 1
  fi
  cp "$log.stderr" "$work/$case/last-stderr.txt"
  echo "run-openfast: OpenFAST $* in $case ended normally, nothing of the module on its standard output"
}

run startup startup.fst
cp "$work/startup/startup.out" "$work/startup/straight.out"
cp "$work/startup/startup.csv" "$work/startup/straight.csv"
run startup -restart startup.640
run emergency_stop emergency_stop.fst
run rated_wind rated_wind.fst

for case in startup emergency_stop rated_wind; do
  csv=$work/$case/$case.csv
  [ "$case" = startup ] && csv=$work/startup/straight.csv
  "$caller" core-csv "$work/$case/generator.toml" "$csv"
done
/usr/bin/python3 "$(dirname "$0")/check-openfast.py" "$work"
