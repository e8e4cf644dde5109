"""What a case came to: a status for the result table and a message, from
the check's verdict, genhost's exit status and its summary."""
from __future__ import annotations

from typing import Any

# Statuses in the result table.
OK = "ok"                                # the run finished, genhost judged it sound, and it stayed in range
OK_OUTSIDE_RANGE = "ok-outside-range"    # finished and sound, but it left the model's range of meaning
FAILED = "failed"                        # it started and failed: non-finite state, energy balance not closed, ...
REFUSED = "refused"                      # genhost (or its check) refused the case's input: it never ran
TIMEOUT = "timeout"                      # it ran longer than the case time limit and was stopped
ERROR = "error"                          # genhost or the worker died, or ended with an internal error

STATUSES = (OK, OK_OUTSIDE_RANGE, FAILED, REFUSED, TIMEOUT, ERROR)

# The judgement of each run: whether it stayed in the model's range and,
# if not, for how long it was outside (genhost's summary key below).
IN_RANGE_COLUMN = "in_range"
TIME_OUTSIDE_COLUMN = "time_outside_range_s"
RANGE_KEY = "outside_range"


def range_judgement(summary: dict | None) -> tuple[bool | None, float | None]:
    """(in_range, time outside in s) from a run's summary; (None, None)
    where the summary does not judge it (no run, or a genhost without the
    judgement)."""
    if not isinstance(summary, dict) or RANGE_KEY not in summary:
        return None, None
    excursion = summary[RANGE_KEY]
    if excursion is None:
        return True, 0.0
    duration = excursion.get("duration_s") if isinstance(excursion, dict) else None
    return False, duration if isinstance(duration, (int, float)) and not isinstance(duration, bool) else None


def _seconds(value: Any) -> str:
    # Times to the microsecond, as genhost's summary gives them, without the
    # binary float's tail (6.898000000000001 reads as 6.898).
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return repr(round(float(value), 6))
    return str(value)


def _range_message(excursion: Any) -> str:
    if not isinstance(excursion, dict):
        return "outside the model's range"
    rules = ", ".join(excursion.get("rules") or []) or "its rules"
    return (f"outside the model's range ({rules}) for {_seconds(excursion.get('duration_s'))} s "
            f"from {_seconds(excursion.get('first_time_s'))} s to {_seconds(excursion.get('last_time_s'))} s")


def outcome(result: dict[str, Any]) -> tuple[str, str, dict | None]:
    """(status, message, summary) of a ``run_case`` result; the check's
    warnings follow the run's own message."""
    check = result.get("check") or {}
    if check.get("refused"):
        return REFUSED, check.get("message") or "genhost check refused the case", None
    status, message, summary = _run_outcome(result)
    if check.get("message"):
        message = "; ".join(part for part in (message, "check: " + check["message"]) if part)
    return status, message, summary


def _run_outcome(result: dict[str, Any]) -> tuple[str, str, dict | None]:
    if result.get("timed_out_s") is not None:
        return TIMEOUT, f"stopped after {result['timed_out_s']} s, over the case time limit", None
    summary = result.get("summary")
    exit_status = result.get("exit_status")
    stderr = " | ".join(line for line in (result.get("stderr") or "").splitlines() if line.strip())
    if isinstance(summary, dict) and summary.get("status") in ("ok", "failed"):
        if exit_status == 0 and summary["status"] == "ok":
            warnings = "; ".join(summary.get("warnings") or [])
            if range_judgement(summary)[0] is False:
                return OK_OUTSIDE_RANGE, "; ".join(filter(None, (_range_message(summary[RANGE_KEY]), warnings))), summary
            return OK, warnings, summary
        messages = "; ".join(summary.get("messages") or []) or stderr
        return FAILED, messages or f"genhost ended with status {exit_status}", summary
    if exit_status == 2:
        return REFUSED, stderr or "genhost refused the scenario", None
    if exit_status == 1:
        return FAILED, stderr or "genhost reported a failed run", None
    if exit_status is None:
        return ERROR, stderr, None
    if exit_status < 0:
        return ERROR, f"genhost killed by signal {-exit_status}" + (f": {stderr}" if stderr else ""), None
    return ERROR, f"genhost ended with status {exit_status}" + (f": {stderr}" if stderr else ""), None
