"""The shipped Slurm job script on a real Slurm: a one-node cluster (munge,
slurmctld and slurmd, configured in a scratch folder, on 127.0.0.1 and
ports of the test's own choosing) runs examples/slurm/campaign.sbatch, and
the campaign's rows are those of a serial run. Every daemon is stopped by
its pid once the queue is empty; every wait has a deadline."""
from __future__ import annotations

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

from generator_slip.campaign.study import load_study

from .campaign_processes import descendants, stop, wait_for
from .campaign_reference import serial_rows, table_rows
from .campaign_support import PYTHON_DIR, SOURCE_TREE, write_study

JOB_SCRIPT = SOURCE_TREE / "examples" / "slurm" / "campaign.sbatch"
NODE = "campaign-node"
STUDY = """
[grid]
"generator.softstart_time_s" = [1.0, 3.0]
"aero.wind_m_s" = [7.0, 9.0, 11.0]
"""
PROGRAMS = ("munged", "mungekey", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "scontrol", "sinfo",
            "dask-scheduler", "dask-worker")


def _free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _slurm_conf(scratch: Path, munge_socket: Path) -> str:
    return "\n".join([
        "ClusterName=campaigntest",
        "SlurmctldHost=localhost(127.0.0.1)",
        f"SlurmctldPort={_free_port()}",
        f"SlurmdPort={_free_port()}",
        "CommunicationParameters=NoCtldInAddrAny,NoInAddrAny",
        "AuthType=auth/munge", "CredType=cred/munge", f"AuthInfo=socket={munge_socket}",
        "ProctrackType=proctrack/linuxproc", "TaskPlugin=task/none",
        "AccountingStorageType=accounting_storage/none", "JobCompType=jobcomp/none",
        "JobAcctGatherType=jobacct_gather/none",
        "MailProg=/bin/true", "EnforcePartLimits=ALL", "ReturnToService=2",
        "SlurmUser=root", "SlurmdUser=root",
        f"StateSaveLocation={scratch / 'state'}", f"SlurmdSpoolDir={scratch / 'spool'}",
        f"SlurmctldPidFile={scratch / 'slurmctld.pid'}", f"SlurmdPidFile={scratch / 'slurmd.pid'}",
        f"SlurmctldLogFile={scratch / 'slurmctld.log'}", f"SlurmdLogFile={scratch / 'slurmd.log'}",
        f"NodeName={NODE} NodeAddr=127.0.0.1 NodeHostname=localhost CPUs={os.cpu_count() or 1} State=UNKNOWN",
        f"PartitionName=campaign Nodes={NODE} Default=YES MaxTime=10 State=UP",
        ""])


def _ask(env: dict, *argv: str) -> str:
    completed = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=30)
    return completed.stdout if completed.returncode == 0 else ""


@pytest.fixture
def slurm_cluster():
    """SLURM_CONF's environment of a running one-node cluster."""
    missing = [name for name in PROGRAMS if shutil.which(name) is None]
    if missing:
        pytest.fail(f"{', '.join(missing)} not installed (tools/install-deps installs slurm-wlm and munge)")
    if os.geteuid() != 0:
        pytest.skip("a Slurm cluster of this machine's own needs root (slurmd runs jobs as their users); "
                    "this test runs as root only")
    # A short folder: the munge socket's path must fit a socket address.
    scratch = Path(tempfile.mkdtemp(prefix="campaign-slurm-", dir="/tmp"))
    scratch.chmod(0o755)  # munged wants its socket reachable by every user
    for name in ("state", "spool", "munge"):
        (scratch / name).mkdir()
    (scratch / "munge").chmod(0o755)
    munge_socket = scratch / "munge" / "socket"
    conf = scratch / "slurm.conf"
    conf.write_text(_slurm_conf(scratch, munge_socket))
    env = {**os.environ, "SLURM_CONF": str(conf)}
    daemons: list[subprocess.Popen] = []
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        subprocess.run(["mungekey", "-c", "-k", str(scratch / "munge.key")], check=True, timeout=30, **quiet)
        daemons.append(subprocess.Popen(
            ["munged", "-F", "--key-file", str(scratch / "munge.key"), "--socket", str(munge_socket),
             "--pid-file", str(scratch / "munged.pid"), "--log-file", str(scratch / "munged.log"),
             "--seed-file", str(scratch / "munged.seed")], **quiet))
        wait_for(munge_socket.exists, "munged's socket", 30)
        daemons.append(subprocess.Popen(["slurmctld", "-D", "-f", str(conf)], **quiet))
        daemons.append(subprocess.Popen(["slurmd", "-D", "-N", NODE, "-f", str(conf)], **quiet))
        wait_for(lambda: "idle" in _ask(env, "sinfo", "-h", "-n", NODE, "-o", "%T"), "the node to be idle", 60)
        yield env, scratch
    finally:
        try:
            subprocess.run(["scancel", "--partition", "campaign"], env=env, timeout=30, capture_output=True)
            deadline = time.monotonic() + 60
            while _ask(env, "squeue", "-h", "-o", "%i").strip() and time.monotonic() < deadline:
                time.sleep(0.2)
        finally:
            # The daemons last, slurmd first: job steps stop with their jobs.
            for daemon in reversed(daemons):
                stop([daemon.pid, *descendants(daemon.pid)])
            shutil.rmtree(scratch, ignore_errors=True)


def test_the_job_script_on_slurm_gives_the_rows_of_a_serial_run(slurm_cluster, tmp_path, genhost, library):
    env, scratch = slurm_cluster
    study_path = write_study(tmp_path, STUDY)
    out = tmp_path / "out"
    job_env = {**env,
               "GENERATOR_PYTHON": sys.executable, "GENERATOR_SLIP_GENHOST": genhost,
               "GENERATOR_SLIP_LIBRARY": library, "CAMPAIGN_HOST": "127.0.0.1",
               "CAMPAIGN_OPTIONS": "--worker-timeout 60",
               "PYTHONPATH": os.pathsep.join([str(PYTHON_DIR), *filter(None, [env.get("PYTHONPATH")])]),
               "TMPDIR": str(scratch)}
    log = tmp_path / "job.log"
    # The scheduler, whose step overlaps the others, and two workers; one
    # on a machine of two cores, where a job of three tasks could not run.
    tasks = min(3, os.cpu_count() or 1)
    submitted = subprocess.run(
        ["sbatch", "--parsable", f"--ntasks={tasks}", "--time=2", f"--output={log}", f"--chdir={tmp_path}",
         str(JOB_SCRIPT), str(study_path), str(out)],
        env=job_env, capture_output=True, text=True, timeout=30)
    assert submitted.returncode == 0, submitted.stderr
    job = submitted.stdout.strip().split(";")[0]
    wait_for(lambda: job not in _ask(env, "squeue", "-h", "-o", "%i").split(), f"job {job} to end", 150)
    state = _ask(env, "scontrol", "show", "job", job)
    job_log = log.read_text() if log.exists() else ""
    assert "JobState=COMPLETED" in state and "ExitCode=0:0" in state, state + job_log
    rows = {row["case"]: row for row in table_rows(out / "results.csv")}
    assert rows == serial_rows(load_study(study_path), genhost, library)
    assert not list(out.glob("scheduler-*.json"))  # the job took its scheduler's file away
