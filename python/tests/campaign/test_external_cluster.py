"""A campaign on an existing cluster: a dask-scheduler and two dask-worker
programs started as separate processes on 127.0.0.1. The workers run the
system's own Python without this package on their path: the scenario text
and the case function travel with each task."""
from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys

import pytest

from generator_slip.campaign.engine import LOOPBACK_HTTP
from generator_slip.campaign.study import load_study

from .campaign_support import run_campaign_process, write_study
from .campaign_processes import descendants, stop, wait_for
from .campaign_reference import serial_rows, table_rows

STUDY = """
[grid]
"generator.softstart_time_s" = [1.0, 3.0]
"aero.wind_m_s" = [7.0, 9.0, 11.0]
"""


def _program(name: str) -> str:
    path = shutil.which(name)
    if path is None:
        pytest.fail(f"{name} is not installed (tools/install-deps installs python3-distributed)")
    return path


def test_a_scheduler_and_two_workers_started_apart_give_the_serial_rows(tmp_path, genhost, library):
    scheduler_file = tmp_path / "scheduler.json"
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    common = dict(cwd=tmp_path, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = []
    try:
        started.append(subprocess.Popen(
            [_program("dask-scheduler"), "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
             "--dashboard-address", LOOPBACK_HTTP, "--scheduler-file", str(scheduler_file)], **common))
        wait_for(lambda: scheduler_file.exists() and scheduler_file.stat().st_size > 0, "the scheduler's file")
        address = json.loads(scheduler_file.read_text())["address"]
        assert address.startswith("tcp://127.0.0.1:")
        for index in range(2):
            (tmp_path / f"worker{index}").mkdir()
            started.append(subprocess.Popen(
                [_program("dask-worker"), address, "--host", "127.0.0.1", "--nthreads", "1", "--no-dashboard",
                 "--dashboard-address", LOOPBACK_HTTP, "--local-directory", str(tmp_path / f"worker{index}")], **common))
        wait_for(lambda: len(_workers(address)) == 2, "two workers to join")

        study_path = write_study(tmp_path, STUDY)
        out = tmp_path / "out"
        result = run_campaign_process(tmp_path, str(study_path), "--out", str(out), "--scheduler", address,
                                      "--genhost", genhost, "--library", library)
        assert result.returncode == 0, result.stderr
        rows = {row["case"]: row for row in table_rows(out / "results.csv")}
        assert len(rows) == 6
        assert rows == serial_rows(load_study(study_path), genhost, library)
        # Both workers took cases.
        assert all(count > 0 for count in _workers(address).values())
    finally:
        family = [process for proc in started for process in descendants(proc.pid)]
        stop([proc.pid for proc in started] + family)


def _workers(address: str) -> dict[str, int]:
    """Worker address -> tasks it has run, asked of the scheduler by a client
    in a process of its own (this one has no event loop to spare)."""
    probe = ("import json, sys\nfrom distributed import Client\n"
             "with Client(sys.argv[1], timeout='10s') as c:\n"
             "    info = c.scheduler_info()['workers']\n"
             "    done = c.run(lambda dask_worker: dask_worker.state.executed_count)\n"
             "    print(json.dumps({w: done.get(w, 0) for w in info}))\n")
    completed = subprocess.run([sys.executable, "-c", probe, address], capture_output=True, text=True, timeout=60)
    return json.loads(completed.stdout) if completed.returncode == 0 else {}


def test_a_scheduler_without_workers_is_reported_and_given_up_on_with_status_2(tmp_path, genhost, library):
    scheduler_file = tmp_path / "scheduler.json"
    scheduler = subprocess.Popen(
        [_program("dask-scheduler"), "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
         "--dashboard-address", LOOPBACK_HTTP,
         "--scheduler-file", str(scheduler_file)], cwd=tmp_path, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        study_path = write_study(tmp_path, STUDY)
        result = run_campaign_process(tmp_path, str(study_path), "--out", str(tmp_path / "out"),
                                      "--scheduler-file", str(scheduler_file), "--worker-timeout", "4",
                                      "--genhost", genhost, "--library", library)
        assert result.returncode == 2, result.stderr
        assert "has no worker yet; waiting up to 4 s (--worker-timeout)" in result.stderr
        assert "had no worker for 4 s" in result.stderr and "Traceback" not in result.stderr
        assert not (tmp_path / "out" / "results.csv").exists() or len(table_rows(tmp_path / "out" / "results.csv")) == 0
    finally:
        stop([scheduler.pid, *descendants(scheduler.pid)])
