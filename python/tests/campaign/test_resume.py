"""A study edited between two runs into one directory: the rows carry a
fingerprint of what made them, a resume reruns only the cases whose
fingerprint differs (and says how many), --fresh starts over; the columnar
copy holds the CSV's rows at every stage."""
from __future__ import annotations

import io
import math

import pandas
import xarray

from generator_slip.campaign.command import fingerprint, run_campaign
from generator_slip.campaign.study import load_study

from .campaign_reference import serial_rows, table_rows
from .campaign_support import text_sha1, write_study

STUDY = '[grid]\n"generator.softstart_time_s" = [1.0, 3.0]\n"aero.wind_m_s" = [6.0, 8.0]\n'
EDITED = STUDY.replace("[6.0, 8.0]", "[6.0, 9.0]")  # the cases at 8 m/s become cases at 9 m/s


def campaign(tmp_path, body: str, stand_in, library, fresh: bool = False) -> tuple[int, str, object]:
    study = load_study(write_study(tmp_path, body))
    log = io.StringIO()
    status = run_campaign(study, tmp_path / "out", str(stand_in.path), library, None, 2, io.StringIO(), log,
                          fresh=fresh)
    return status, log.getvalue(), study


def as_number(text: str) -> float:
    """A CSV cell as the columnar copy holds a number: empty NaN, true/false 1/0."""
    return {"": math.nan, "true": 1.0, "false": 0.0}[text] if text in ("", "true", "false") else float(text)


def assert_columns_hold_the_csv(out) -> None:
    csv_table = pandas.read_csv(out / "results.csv", dtype=str, keep_default_na=False)
    store = xarray.open_zarr(out / "results.zarr")
    assert store.attrs["columns"] == list(csv_table.columns) and set(store.data_vars) == set(csv_table.columns)
    columns = store.to_dataframe()[store.attrs["columns"]].reset_index(drop=True)
    assert len(columns) == len(csv_table)
    for name in csv_table.columns:
        if columns[name].dtype.kind == "f":  # numbers, true/false as 1/0, empty cells NaN
            expected = [as_number(text) for text in csv_table[name]]
            assert [math.isnan(a) and math.isnan(b) or a == b for a, b in zip(columns[name], expected)] == \
                [True] * len(expected), name
        else:
            assert list(columns[name]) == list(csv_table[name]), name
    assert columns["in_range"].dtype.kind == "f" and columns["peak_shaft_torque_nm"].dtype.kind == "f"


def test_an_edited_study_reruns_only_its_changed_cases_and_fresh_starts_over(tmp_path, genhost, library,
                                                                           logging_genhost):
    stand_in = logging_genhost()
    status, _, first = campaign(tmp_path, STUDY, stand_in, library)
    assert status in (0, 1) and len(stand_in.runs()) == 4
    out = tmp_path / "out"
    assert_columns_hold_the_csv(out)

    status, log, edited = campaign(tmp_path, EDITED, stand_in, library)
    changed = [case for case in edited.cases() if case.values["aero.wind_m_s"] == 9.0]
    assert "2 rows made from another scenario or other tools" in log and "; 2 to run" in log, log
    assert stand_in.runs()[4:] == [text_sha1(case.scenario_text) for case in changed] or \
        sorted(stand_in.runs()[4:]) == sorted(text_sha1(case.scenario_text) for case in changed)
    rows = {row["case"]: row for row in table_rows(out / "results.csv")}
    assert rows == serial_rows(edited, genhost, library)  # no row of the 8 m/s cases is left
    assert (out / "study.toml").read_bytes() == edited.text
    assert_columns_hold_the_csv(out)

    status, log, _ = campaign(tmp_path, EDITED, stand_in, library)
    assert "4 of 4 cases already in" in log and "; 0 to run" in log and len(stand_in.runs()) == 6

    status, log, _ = campaign(tmp_path, EDITED, stand_in, library, fresh=True)
    assert len(stand_in.runs()) == 10 and "already in" not in log
    assert {row["case"]: row for row in table_rows(out / "results.csv")} == rows
    assert_columns_hold_the_csv(out)


def test_a_fingerprint_changes_with_the_scenario_text_and_with_either_tool_version():
    base = fingerprint("a = 1\n", {"genhost": "genhost 1.2.0", "library": "1.2.0"})
    assert base == fingerprint("a = 1\n", {"genhost": "genhost 1.2.0", "library": "1.2.0"})
    assert len({base,
                fingerprint("a = 2\n", {"genhost": "genhost 1.2.0", "library": "1.2.0"}),
                fingerprint("a = 1\n", {"genhost": "genhost 1.2.1", "library": "1.2.0"}),
                fingerprint("a = 1\n", {"genhost": "genhost 1.2.0", "library": "1.2.1"})}) == 4
