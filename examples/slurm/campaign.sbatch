#!/bin/bash
# A campaign in one Slurm allocation: a Dask scheduler and its workers
# started through srun, the campaign run against them, all stopped at the end.
#
#   sbatch --ntasks=17 --time=2:00:00 examples/slurm/campaign.sbatch STUDY.toml OUT_DIR
#
# One task is the scheduler (it shares its CPU with the campaign's client),
# every other task a worker of one thread that runs one case at a time.
# Paths must be on a disk every node sees. Settings, from the environment:
#   GENERATOR_PYTHON      the Python that has this package (default: the submit directory's .venv/bin/python)
#   GENERATOR_SLIP_GENHOST, GENERATOR_SLIP_LIBRARY
#                         genhost and the library (default: the submit directory's build/linux/)
#   CAMPAIGN_HOST         the address the scheduler and workers listen on (default: each node's own name,
#                         on the cluster's private network; never a network others reach)
#   CAMPAIGN_OPTIONS      more options of the campaign, e.g. "--case-timeout 600 --retries 1"
#SBATCH --job-name=generator-campaign
#SBATCH --ntasks=5
#SBATCH --cpus-per-task=1
#SBATCH --time=01:00:00
#SBATCH --output=campaign-%j.log
set -euo pipefail

study=${1:?usage: sbatch campaign.sbatch STUDY.toml OUT_DIR}
out=${2:?usage: sbatch campaign.sbatch STUDY.toml OUT_DIR}
submit=${SLURM_SUBMIT_DIR:-$PWD}
python=${GENERATOR_PYTHON:-$submit/.venv/bin/python}
export GENERATOR_SLIP_GENHOST=${GENERATOR_SLIP_GENHOST:-$submit/build/linux/genhost}
export GENERATOR_SLIP_LIBRARY=${GENERATOR_SLIP_LIBRARY:-$submit/build/linux/GENERATOR.so}
workers=$(( ${SLURM_NTASKS:-2} - 1 ))
[ "$workers" -ge 1 ] || { echo "campaign.sbatch: give at least two tasks (a scheduler and a worker)" >&2; exit 2; }

mkdir -p "$out"
# One file per job: a file left by an earlier job must not send the
# workers to a scheduler that is gone.
scheduler_file=$out/scheduler-${SLURM_JOB_ID:-local}.json
rm -f "$scheduler_file"
host_options=()
[ -z "${CAMPAIGN_HOST:-}" ] || host_options=(--host "$CAMPAIGN_HOST")

steps=()
stop_steps() {
  for pid in "${steps[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${steps[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "$scheduler_file"
}
trap stop_steps EXIT

# --overlap: the scheduler's step shares its CPU with the workers' steps
# and with this script, which runs the campaign's client.
# --dashboard-address: Dask starts an HTTP server (health and metrics
# routes) even with --no-dashboard, on every interface unless told one.
srun --overlap --ntasks=1 --nodes=1 --cpus-per-task=1 \
  dask-scheduler --scheduler-file "$scheduler_file" --port 0 --no-dashboard --dashboard-address 127.0.0.1:0 \
  "${host_options[@]}" &
steps+=($!)
srun --ntasks="$workers" --cpus-per-task=1 \
  dask-worker --scheduler-file "$scheduler_file" --nthreads 1 --no-dashboard --dashboard-address 127.0.0.1:0 \
  "${host_options[@]}" \
  --local-directory "${TMPDIR:-/tmp}" &
steps+=($!)

# shellcheck disable=SC2086  # CAMPAIGN_OPTIONS is a list of options
"$python" -m generator_slip campaign "$study" --out "$out" --scheduler-file "$scheduler_file" \
  ${CAMPAIGN_OPTIONS:-} && status=0 || status=$?
exit "$status"
