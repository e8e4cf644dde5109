"""What a case came to, from its check, genhost's exit status and summary:
the status, the message and the range judgement of its row."""
from __future__ import annotations

import pytest

from generator_slip.campaign.outcome import outcome, range_judgement

EXCURSION = {"steps": 120, "first_time_s": 2.9, "last_time_s": 6.0, "duration_s": 0.12,
             "rules": ["pullout_slip", "overspeed"]}


def summary(outside_range="absent", status="ok") -> dict:
    judged = {} if outside_range == "absent" else {"outside_range": outside_range}
    return {"status": status, "warnings": [], "messages": ["energy balance not closed"], **judged}


@pytest.mark.parametrize("result, status, message_start, judgement", [
    ({"exit_status": 0, "summary": summary(None)}, "ok", "", (True, 0.0)),
    ({"exit_status": 0, "summary": summary(EXCURSION)}, "ok-outside-range",
     "outside the model's range (pullout_slip, overspeed) for 0.12 s from 2.9 s to 6.0 s", (False, 0.12)),
    # Times as genhost gives them to the microsecond, without a binary float's tail.
    ({"exit_status": 0, "summary": summary({**EXCURSION, "first_time_s": 6.898000000000001,
                                            "duration_s": 0.6930000000000001})}, "ok-outside-range",
     "outside the model's range (pullout_slip, overspeed) for 0.693 s from 6.898 s to 6.0 s", (False, 0.6930000000000001)),
    # A genhost that does not judge the range: no judgement, not a guess.
    ({"exit_status": 0, "summary": summary()}, "ok", "", (None, None)),
    ({"exit_status": 1, "summary": summary(EXCURSION, status="failed")}, "failed", "energy balance not closed",
     (False, 0.12)),
    ({"exit_status": None, "summary": None, "stderr": "", "timed_out_s": 3.004}, "timeout",
     "stopped after 3.004 s, over the case time limit", (None, None)),
    ({"exit_status": None, "summary": None, "stderr": "KilledWorker: lost"}, "error", "KilledWorker: lost",
     (None, None)),
    ({"check": {"refused": True, "message": "error: softstart_torque_pu"}, "exit_status": None, "summary": None},
     "refused", "error: softstart_torque_pu", (None, None)),
])
def test_each_result_gets_its_status_message_and_range_judgement(result, status, message_start, judgement):
    got_status, message, kept = outcome({"check": {"refused": False, "message": ""}, **result})
    assert got_status == status
    assert message.startswith(message_start)
    assert range_judgement(kept if kept is not None else result.get("summary")) == judgement


def test_the_checks_warnings_follow_the_runs_own_message():
    status, message, _ = outcome({"check": {"refused": False, "message": "aero: warning: the rotor can run away"},
                                  "exit_status": 0, "summary": summary(EXCURSION)})
    assert status == "ok-outside-range"
    assert message.startswith("outside the model's range") and message.endswith(
        "; check: aero: warning: the rotor can run away")
