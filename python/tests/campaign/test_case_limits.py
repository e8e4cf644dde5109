"""Per-case limits on a local cluster: a case that hangs is stopped at the
case time limit and recorded as timeout while the others run; a case whose
worker dies is sent again --retries times."""
from __future__ import annotations

import stat

import psutil
import pytest

from .campaign_reference import table_rows
from .campaign_support import run_campaign_process, write_study

STUDY = '[grid]\n"generator.softstart_time_s" = [1.0, 3.0]\n'
# The case of the study that the stand-ins below pick on.
MARKED = "softstart_time_s = 3.0"
HANG_S = 611  # the hanging stand-in's sleep: the test would outlast its own time limit waiting for it


def stand_in(directory, real: str, marked_action: str):
    """A genhost that does ``marked_action`` in the marked case's simulate
    and hands everything else to the real genhost."""
    path = directory / "genhost"
    path.write_text("#!/bin/sh\n"
                    f'if [ "$1" = simulate ] && grep -q "^{MARKED}$" "$3"; then\n'
                    f"  {marked_action}\n"
                    "fi\n"
                    f'exec "{real}" "$@"\n')
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


def by_case(tmp_path) -> dict[str, dict[str, str]]:
    return {row["generator.softstart_time_s"]: row for row in table_rows(tmp_path / "out" / "results.csv")}


def test_a_hanging_case_is_stopped_at_the_time_limit_and_recorded_as_timeout(tmp_path, genhost, library):
    hanging = stand_in(tmp_path, genhost, f"sleep {HANG_S}")
    result = run_campaign_process(tmp_path, str(write_study(tmp_path, STUDY)), "--out", str(tmp_path / "out"),
                                  "--workers", "2", "--genhost", str(hanging), "--library", library,
                                  "--case-timeout", "3")
    assert result.returncode == 1, result.stderr  # a case did not end ok
    rows = by_case(tmp_path)
    assert rows["3.0"]["status"] == "timeout"
    assert rows["3.0"]["message"].startswith("stopped after 3.") and "over the case time limit" in rows["3.0"]["message"]
    assert rows["1.0"]["status"] in ("ok", "ok-outside-range")
    assert "1 timeout; 1 over the case time limit of 3 s" in result.stderr
    # The stand-in's sleep went with it: nothing of the case is left running.
    assert not [p for p in psutil.process_iter(["cmdline"]) if p.info["cmdline"] == ["sleep", str(HANG_S)]]


@pytest.mark.parametrize("retries, status, runs", [
    (0, "error", 1),   # the case is lost with its worker, and says so
    (1, "ok", 2),      # sent once more, to a new worker, where it ends
])
def test_a_case_whose_worker_died_is_sent_again_as_often_as_retries_allows(tmp_path, genhost, library,
                                                                          retries, status, runs):
    log = tmp_path / "marked-runs"
    # The marked case kills the worker that runs it, the first time only.
    dying = stand_in(tmp_path, genhost, f'echo run >> "{log}"; [ "$(wc -l < "{log}")" -gt 1 ] || kill -9 $PPID')
    # Dask itself gives a task up at its worker's first death, so that
    # --retries alone decides how often the case is sent again.
    result = run_campaign_process(tmp_path, str(write_study(tmp_path, STUDY)), "--out", str(tmp_path / "out"),
                                  "--workers", "1", "--genhost", str(dying), "--library", library,
                                  "--retries", str(retries),
                                  env={"DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES": "0"})
    rows = by_case(tmp_path)
    assert rows["3.0"]["status"].startswith(status), rows["3.0"]
    assert len(log.read_text().split()) == runs
    assert rows["1.0"]["status"] in ("ok", "ok-outside-range")
    assert result.returncode == (0 if status == "ok" else 1), result.stderr
    if retries:
        assert f"1 cases sent again after their worker died (1 times; --retries {retries})" in result.stderr
    else:
        assert "KilledWorker" in rows["3.0"]["message"]
