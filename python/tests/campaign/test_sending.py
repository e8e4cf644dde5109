"""How the campaign sends a large study: cases are made as they are sent,
not all before the first, and go in batches per task, which shrink towards
the end; every case comes back once. The cases' program is /bin/true, so
that the sending is what the test spends its time on."""
from __future__ import annotations

import shutil

from generator_slip.campaign.engine import LARGEST_BATCH, dask_client, run_cases
from generator_slip.campaign.study import load_study

from .campaign_support import write_study

STUDY = '[grid]\n"generator.torque_lag_s" = [' + ", ".join(f"{0.02 + 0.001 * i:.3f}" for i in range(20)) + ']\n' \
        '"aero.wind_m_s" = [' + ", ".join(f"{6.0 + 0.5 * i}" for i in range(15)) + ']\n'


class CountingClient:
    """A client that notes the number of cases of every task it submits."""

    def __init__(self, client):
        self.client = client
        self.batches: list[int] = []

    def map(self, function, scenario_texts, **kwargs):
        self.batches.extend(len(texts) for texts in scenario_texts)
        return self.client.map(function, scenario_texts, **kwargs)

    def gather(self, futures):
        return self.client.gather(futures)

    def scheduler_info(self):
        return self.client.scheduler_info()


def test_a_large_study_is_made_as_it_is_sent_in_batches_and_every_case_comes_back_once(tmp_path, library):
    study = load_study(write_study(tmp_path, STUDY))
    made = []

    def cases():
        for case in study.iter_cases():
            made.append(case.key)
            yield case

    made_at_first_result, results = [], []

    def on_result(case, result):
        if not results:
            made_at_first_result.append(len(made))
        results.append((case.key, result["exit_status"]))

    with dask_client(None, 1) as client:
        counting = CountingClient(client)
        run_cases(counting, cases(), study.case_count, shutil.which("true"), library, on_result)
    assert sorted(key for key, _ in results) == sorted(case.key for case in study.iter_cases())
    assert {status for _, status in results} == {0}
    # Two batches ahead of the one worker, no more, when the first comes back.
    assert made_at_first_result[0] <= 2 * LARGEST_BATCH < study.case_count
    batches = counting.batches
    assert sum(batches) == study.case_count == 300
    assert max(batches) == LARGEST_BATCH and batches[-1] == 1 and len(batches) < study.case_count / 4
    assert batches == sorted(batches, reverse=True)
