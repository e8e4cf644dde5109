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
steps=()
# shellcheck disable=SC2317  # called by the trap
stop_steps() {
  for pid in "${steps[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${steps[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "$scheduler_file"
}
trap stop_steps EXIT

# Each program listens on CAMPAIGN_HOST, else on the name of the node it
# runs on, worked out there (Dask's own default is every interface); its
# HTTP server, which Dask starts even with --no-dashboard, on that node's
# loopback. In each step's shell, $0 is the scheduler's file.
export CAMPAIGN_HOST=${CAMPAIGN_HOST:-}

# --overlap: the scheduler's step shares its CPU with the workers' steps
# and with this script, which runs the campaign's client.
# shellcheck disable=SC2016  # expanded by the step's shell, on its node
srun --overlap --ntasks=1 --nodes=1 --cpus-per-task=1 bash -c \
  'exec dask-scheduler --scheduler-file "$0" --port 0 --host "${CAMPAIGN_HOST:-$(hostname)}" \
     --no-dashboard --dashboard-address 127.0.0.1:0' "$scheduler_file" &
steps+=($!)
# shellcheck disable=SC2016  # expanded by the step's shell, on its node
srun --ntasks="$workers" --cpus-per-task=1 bash -c \
  'exec dask-worker --scheduler-file "$0" --nthreads 1 --host "${CAMPAIGN_HOST:-$(hostname)}" \
     --no-dashboard --dashboard-address 127.0.0.1:0 --local-directory "${TMPDIR:-/tmp}"' "$scheduler_file" &
steps+=($!)

# shellcheck disable=SC2086  # CAMPAIGN_OPTIONS is a list of options
"$python" -m generator_slip campaign "$study" --out "$out" --scheduler-file "$scheduler_file" \
  ${CAMPAIGN_OPTIONS:-} && status=0 || status=$?
exit "$status"
