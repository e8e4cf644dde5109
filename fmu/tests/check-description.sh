#!/usr/bin/env bash
# Checks a model description for what a validator checks and the FMU
# promises:
#   - well-formed XML (xmllint);
#   - names and value references unique;
#   - every variable in a legal causality / variability / initial
#     combination of its standard, with a start value where one is required
#     and none where none is allowed;
#   - every unit used declared in UnitDefinitions, every real variable with one;
#   - every output, and nothing else, listed as an output in the model
#     structure, and among the initial unknowns;
#   - the identifier and the GUID / instantiation token of the binaries;
#   - the parameters' start values exactly those of the shipped parameter set;
#   - the default experiment the start-up example's time span and step;
#   - every per-unit variable's description naming the rated value it
#     refers to, every output's its sign.
#   check-description.sh 2|3 DESCRIPTION IDENTITY_HEADER PARAMS_TOML SCENARIO_TOML
set -euo pipefail
version=$1 description=$2 identity=$3 params=$4 scenario=$5
status=0
fail() { echo "check-description: $description: $*" >&2; status=1; }
xp() { xmllint --xpath "$1" "$description" 2>/dev/null || true; }

xmllint --noout "$description" || { echo "check-description: $description is not well-formed XML" >&2; exit 1; }

root=/fmiModelDescription
variables=$root/ModelVariables/*
[ "$(xp "string($root/@fmiVersion)")" = "$version.0" ] || fail "fmiVersion is not $version.0"

token=$(sed -n 's/^#define FMU_INSTANTIATION_TOKEN "\(.*\)"$/\1/p' "$identity")
identifier=$(sed -n 's/^#define FMU_MODEL_IDENTIFIER "\(.*\)"$/\1/p' "$identity")
if [ "$version" = 2 ]; then token_attribute=guid; else token_attribute=instantiationToken; fi
[ "$(xp "string($root/@$token_attribute)")" = "$token" ] || fail "$token_attribute is not the binaries' $token"
[ "$(xp "string($root/CoSimulation/@modelIdentifier)")" = "$identifier" ] || fail "modelIdentifier is not $identifier"
[ "$(xp "count($root/ModelExchange)")" = 0 ] || fail "declares model exchange"

count=$(xp "count($variables)")
[ "$count" -gt 0 ] || fail "no variables"
for attribute in name valueReference; do
  distinct=$(xp "count($variables[not(@$attribute = preceding-sibling::*/@$attribute)])")
  [ "$distinct" = "$count" ] || fail "$((count - distinct)) repeated ${attribute}s"
done

units=" $(xp "$root/UnitDefinitions/Unit/@name" | tr '\n' ' ' | sed 's/ *name="\([^"]*\)"/\1 /g') "
independents=0
declare -A causality_of_vr
for ((i = 1; i <= count; i++)); do
  v="$variables[$i]"
  name=$(xp "string($v/@name)")
  vr=$(xp "string($v/@valueReference)")
  causality=$(xp "string($v/@causality)")
  variability=$(xp "string($v/@variability)")
  initial=$(xp "string($v/@initial)")
  if [ "$version" = 2 ]; then
    type=$(xp "name($v/*[1])")
    typed="$v/*[1]"
  else
    type=$(xp "name($v)")
    typed="$v"
  fi
  has_start=$(xp "count($typed/@start)")
  unit=$(xp "string($typed/@unit)")
  [ -n "$causality" ] || causality=local
  [ -n "$variability" ] || variability=continuous
  causality_of_vr[$vr]=$causality
  # The combinations the standards' tables allow that this FMU can use
  # (initial: the allowed values, the default first).
  case "$causality/$variability" in
    parameter/fixed | parameter/tunable) allowed_initial="exact"; start=required ;;
    input/discrete | input/continuous) allowed_initial=""; start=required ;;
    output/discrete | output/continuous) allowed_initial="calculated exact approx"; start=by-initial ;;
    independent/continuous) allowed_initial=""; start=forbidden; independents=$((independents + 1)) ;;
    *) fail "$name: causality $causality with variability $variability is not a legal combination here"; continue ;;
  esac
  if [ -z "$initial" ]; then
    initial=${allowed_initial%% *}
  elif ! grep -qw -- "$initial" <<<"$allowed_initial"; then
    fail "$name: initial=\"$initial\" is not allowed for causality $causality, variability $variability"
  fi
  if [ "$start" = by-initial ]; then
    if [ "$initial" = calculated ]; then start=forbidden; else start=required; fi
  fi
  [ "$start" != required ] || [ "$has_start" = 1 ] || fail "$name: needs a start value"
  [ "$start" != forbidden ] || [ "$has_start" = 0 ] || fail "$name: must not have a start value"
  if [ "$variability" = continuous ] && [ "$type" = Boolean ]; then
    fail "$name: a Boolean cannot be continuous"
  fi
  if [ "$type" = Real ] || [ "$type" = Float64 ]; then
    [ -n "$unit" ] || fail "$name: a real variable without a unit"
  fi
  if [ -n "$unit" ] && [[ "$units" != *" $unit "* ]]; then
    fail "$name: unit \"$unit\" is not declared in UnitDefinitions"
  fi
done
if [ "$version" = 3 ]; then
  [ "$independents" = 1 ] || fail "$independents independent variables, FMI 3.0 needs exactly one"
else
  [ "$independents" -le 1 ] || fail "$independents independent variables"
fi

# The model structure lists every output, and only outputs, as an output and
# as an initial unknown.
outputs=$(xp "count($variables[@causality='output'])")
if [ "$version" = 2 ]; then
  listed=$(xp "$root/ModelStructure/Outputs/Unknown/@index" | sed 's/ index="\([0-9]*\)"/\1 /g')
  initial_listed=$(xp "$root/ModelStructure/InitialUnknowns/Unknown/@index" | sed 's/ index="\([0-9]*\)"/\1 /g')
  for index in $listed $initial_listed; do
    [ "$(xp "string($variables[$index]/@causality)")" = output ] || fail "the model structure lists variable $index, no output"
  done
else
  listed=$(xp "$root/ModelStructure/Output/@valueReference" | sed 's/ valueReference="\([0-9]*\)"/\1 /g')
  initial_listed=$(xp "$root/ModelStructure/InitialUnknown/@valueReference" | sed 's/ valueReference="\([0-9]*\)"/\1 /g')
  for vr in $listed $initial_listed; do
    [ "${causality_of_vr[$vr]:-}" = output ] || fail "the model structure lists value reference $vr, no output"
  done
fi
[ "$(wc -w <<<"$listed")" = "$outputs" ] || fail "$outputs outputs, $(wc -w <<<"$listed") listed in the model structure"
[ "$(wc -w <<<"$initial_listed")" = "$outputs" ] || fail "$outputs outputs (all calculated), $(wc -w <<<"$initial_listed") initial unknowns"

# Start values: the [generator] table of the shipped parameter set, verbatim.
parameters=0
while read -r key value; do
  parameters=$((parameters + 1))
  if [ "$version" = 2 ]; then
    start=$(xp "string($variables[@name='$key']/Real/@start)")
  else
    start=$(xp "string($variables[@name='$key']/@start)")
  fi
  [ "$start" = "$value" ] || fail "$key: start \"$start\", $params says $value"
done < <(awk '/^\[/ { table = $0 } table == "[generator]" && /=/ { sub(/#.*/, ""); gsub(/[ \t]/, ""); split($0, kv, "="); print kv[1], kv[2] }' "$params")
described=$(xp "count($variables[@causality='parameter'])")
[ "$parameters" = "$described" ] || fail "$parameters parameters in $params, $described in the description"

# The default experiment: the [time] table of the start-up example, verbatim.
time_value() { awk -v key="$1" '/^\[/ { table = $0 } table == "[time]" && /=/ { sub(/#.*/, ""); gsub(/[ \t]/, ""); split($0, kv, "="); if (kv[1] == key) print kv[2] }' "$scenario"; }
for pair in startTime:start_s stopTime:end_s stepSize:step_s; do
  attribute=${pair%%:*} key=${pair#*:}
  expected=$(time_value "$key")
  [ -n "$expected" ] || fail "$scenario has no $key in its [time] table"
  [ "$(xp "string($root/DefaultExperiment/@$attribute)")" = "$expected" ] ||
    fail "DefaultExperiment $attribute is \"$(xp "string($root/DefaultExperiment/@$attribute)")\", $scenario says $key = $expected"
done

# A per-unit number means nothing without the rated value it is a part of;
# a torque or power nothing without its sign.
for ((i = 1; i <= count; i++)); do
  v="$variables[$i]"
  name=$(xp "string($v/@name)")
  text=$(xp "string($v/@description)")
  case "$name" in
    *_pu) grep -Eq "per unit of rated (torque|power|slip)" <<<"$text" || fail "$name: the description names no rated value" ;;
  esac
  if [ "$(xp "string($v/@causality)")" = output ] && [[ "$name" == torque_* || "$name" == power_* ]]; then
    grep -q "positive when" <<<"$text" || fail "$name: the description states no sign"
  fi
done

[ $status -eq 0 ] && echo "check-description: $description: $count variables, $outputs outputs, $parameters parameters from $params: fine"
exit $status
