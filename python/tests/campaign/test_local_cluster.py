"""Campaigns on a real local Dask cluster of two worker processes: the same
rows as a serial run, failed and refused cases recorded, a killed worker and
a killed campaign survived without losing or repeating a finished case."""
from __future__ import annotations

import io
import signal

import psutil

from generator_slip.campaign.command import run_campaign
from generator_slip.campaign.engine import dask_client
from generator_slip.campaign.study import load_study

from .campaign_support import run_campaign_process, start_campaign, text_sha1, write_study
from .campaign_processes import dask_worker_processes, descendants, stop, wait_for
from .campaign_reference import serial_rows, table_rows

# 12 cases: a soft-start torque the check rules refuse, an output_every that
# the scenario cannot take, a step at which the run goes non-finite, and
# good ones; the failed and refused ones must not stop the others.
MIXED_STUDY = """
[grid]
"generator.softstart_torque_pu" = [-0.5, 0.15, 0.35]
"time.step_s" = [0.001, 0.3]
"time.output_every" = [5, 2.5]
"""

# Enough cases, slowed by the stand-in, that some are in flight when a test kills.
LONG_STUDY = """
[grid]
"generator.softstart_torque_pu" = [0.15, 0.25, 0.35, 0.5]
"aero.wind_m_s" = [6.0, 8.0, 10.0, 12.0]
[metrics]
columns = ["peak_shaft_torque_nm", "electrical_energy_kwh", "final_slip"]
"""


def rows_by_case(path) -> dict[str, dict[str, str]]:
    rows = table_rows(path)
    keys = [row["case"] for row in rows]
    assert len(keys) == len(set(keys)), f"a case has two rows: {keys}"
    return {row["case"]: row for row in rows}


def test_two_workers_give_the_rows_of_a_serial_run_failures_and_refusals_included(
        tmp_path, genhost, library, logging_genhost):
    study = load_study(write_study(tmp_path, MIXED_STUDY))
    stand_in = logging_genhost()
    log = io.StringIO()
    status = run_campaign(study, tmp_path / "out", str(stand_in.path), library, None, 2, io.StringIO(), log)
    assert status == 1, log.getvalue()  # some cases did not end ok

    rows = rows_by_case(tmp_path / "out" / "results.csv")
    assert rows == serial_rows(study, genhost, library)
    def status_of(case) -> str:
        if case.values["generator.softstart_torque_pu"] < 0 or case.values["time.output_every"] == 2.5:
            return "refused"
        if case.values["time.step_s"] == 0.3:
            return "failed"
        # A sound run is plain ok only while it stayed in the model's range.
        return "ok" if rows[case.key]["in_range"] == "true" else "ok-outside-range"
    assert {key: row["status"] for key, row in rows.items()} == {c.key: status_of(c) for c in study.cases()}
    checked = [c for c in study.cases() if status_of(c) == "refused"]
    assert all("error: softstart_torque_pu" in rows[c.key]["message"] for c in checked
               if c.values["time.output_every"] == 5)
    assert all(rows[c.key]["message"] == "genhost: time.output_every: expected an integer, found a number"
               for c in checked if c.values["generator.softstart_torque_pu"] > 0)
    # Failed runs say why, and carry the check's warnings about their step.
    assert all("non-finite" in rows[c.key]["message"] and "check: time.step_s: warning: the step 0.3 s is too coarse"
               in rows[c.key]["message"] for c in study.cases() if status_of(c) == "failed")
    # Cases the check refuses are listed and never run; every other case runs once.
    assert sorted(stand_in.runs()) == sorted(text_sha1(c.scenario_text) for c in study.cases() if c not in checked)
    assert log.getvalue().count("refused by genhost check") == len(checked)
    outside = sum(row["status"] == "ok-outside-range" for row in rows.values())
    assert outside and f"campaign: {outside} of 12 cases left the model's range" in log.getvalue()
    for metric in study.metrics:
        assert (tmp_path / "out" / f"{metric}.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert (tmp_path / "out" / "study.toml").read_bytes() == study.text


def test_a_worker_killed_mid_campaign_leaves_every_case_once_with_the_same_results(
        tmp_path, genhost, library, logging_genhost):
    study_path = write_study(tmp_path, LONG_STUDY)
    stand_in = logging_genhost(delay_s=0.3)
    out = tmp_path / "out"
    campaign = start_campaign(tmp_path, str(study_path), "--out", str(out), "--workers", "2",
                              "--genhost", str(stand_in.path), "--library", library)
    try:
        busy = []

        def found_busy_worker() -> bool:
            # A worker with a case in flight: its genhost stand-in is running.
            busy[:] = [w for w in dask_worker_processes(campaign.pid) if descendants(w.pid)]
            return len(stand_in.runs()) >= 3 and bool(busy)
        wait_for(found_busy_worker, "a worker with a case in flight")
        victim = busy[0]
        victim.kill()
        victim.wait(10)
        _, stderr = campaign.communicate(timeout=120)
        assert campaign.returncode == 0, stderr
    finally:
        stop([campaign.pid, *descendants(campaign.pid)])
    rows = rows_by_case(out / "results.csv")
    study = load_study(study_path)
    assert rows == serial_rows(study, genhost, library)
    assert all(row["status"] in ("ok", "ok-outside-range") for row in rows.values())
    # The case the killed worker had in flight ran again, elsewhere.
    assert set(stand_in.runs()) == {text_sha1(c.scenario_text) for c in study.cases()}
    assert len(stand_in.runs()) > len(study.cases())


def test_a_killed_campaign_rerun_resumes_without_running_a_finished_case_again(
        tmp_path, genhost, library, logging_genhost):
    study_path = write_study(tmp_path, LONG_STUDY)
    stand_in = logging_genhost(delay_s=0.3)
    out = tmp_path / "out"
    args = (str(study_path), "--out", str(out), "--workers", "2", "--genhost", str(stand_in.path),
            "--library", library)
    campaign = start_campaign(tmp_path, *args)
    try:
        wait_for(lambda: (out / "results.csv").exists() and len(table_rows(out / "results.csv")) >= 4,
                 "four finished cases")
        family = descendants(campaign.pid)
        campaign.send_signal(signal.SIGKILL)
        campaign.wait(10)
    finally:
        stop([campaign.pid, *family], sig=signal.SIGKILL)
    kept = (out / "results.csv").read_bytes()
    finished = rows_by_case(out / "results.csv")
    assert 4 <= len(finished) < 16
    runs_before = len(stand_in.runs())

    rerun = run_campaign_process(tmp_path, *args)
    assert rerun.returncode == 0, rerun.stderr
    assert f"{len(finished)} of 16 cases already in" in rerun.stderr
    study = load_study(study_path)
    rerun_cases = set(stand_in.runs()[runs_before:])
    assert not rerun_cases & {text_sha1(c.scenario_text) for c in study.cases() if c.key in finished}
    assert (out / "results.csv").read_bytes().startswith(kept[: kept.rfind(b"\n") + 1])
    assert rows_by_case(out / "results.csv") == serial_rows(study, genhost, library)

    # A third run finds nothing to do.
    again = run_campaign_process(tmp_path, *args)
    assert again.returncode == 0 and "16 of 16 cases already in" in again.stderr
    assert len(stand_in.runs()) == runs_before + len(rerun_cases)


def test_the_local_cluster_listens_on_the_loopback_only_http_servers_included():
    with dask_client(None, 1) as client:
        wait_for(lambda: bool(client.scheduler_info().get("workers")), "the worker")
        me = psutil.Process()
        listening = [(process.pid, connection.laddr.ip)
                     for process in [me, *me.children(recursive=True)]
                     for connection in process.connections(kind="tcp") if connection.status == psutil.CONN_LISTEN]
    assert len({pid for pid, _ in listening}) >= 2  # the scheduler here and the worker's process
    assert {ip for _, ip in listening} == {"127.0.0.1"}, listening
