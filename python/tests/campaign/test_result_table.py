"""The result table across crashes: a row cut short is dropped (its case
runs again), complete rows are kept byte for byte, another study's table is
refused."""
from __future__ import annotations

import pytest

from generator_slip.campaign.errors import StudyError
from generator_slip.campaign.result_table import ResultTable

COLUMNS = ["case", "aero.wind_m_s", "peak_shaft_torque_nm", "status", "message"]
HEADER = b"case,aero.wind_m_s,peak_shaft_torque_nm,status,message\n"


@pytest.mark.parametrize("tail", [b"", b"3,10.0,-2657649.", b"3,10.0,-2657649.25,ok"])
def test_a_row_cut_short_is_dropped_and_the_complete_ones_kept(tmp_path, tail):
    path = tmp_path / "results.csv"
    complete = HEADER + b'1,6.0,-170149.234375,ok,\n2,8.0,,failed,"non-finite, at 12.3 s"\n'
    path.write_bytes(complete + tail)
    table = ResultTable(path, COLUMNS)
    assert sorted(table.open()) == ["1", "2"]
    rows = {row["case"]: row for row in table.read_rows()}
    assert rows["2"]["message"] == "non-finite, at 12.3 s"
    table.append({"case": "3", "aero.wind_m_s": 10.0, "peak_shaft_torque_nm": -2657649.25, "status": "ok"})
    table.close()
    assert path.read_bytes() == complete + b"3,10.0,-2657649.25,ok,\n"


def test_a_new_table_starts_with_its_header_and_an_empty_one_gets_it(tmp_path):
    for existing in (None, b"", b"case,aero"):
        path = tmp_path / "results.csv"
        path.unlink(missing_ok=True)
        if existing is not None:
            path.write_bytes(existing)
        table = ResultTable(path, COLUMNS)
        assert table.open() == {}
        table.close()
        assert path.read_bytes() == HEADER


def test_another_studys_table_is_refused_and_left_alone(tmp_path):
    path = tmp_path / "results.csv"
    other = b"case,generator.torque_lag_s,status,message\n1,0.05,ok,\n"
    path.write_bytes(other)
    with pytest.raises(StudyError, match="holds another study's results"):
        ResultTable(path, COLUMNS).open()
    assert path.read_bytes() == other


def test_a_table_in_use_by_another_campaign_is_refused(tmp_path):
    path = tmp_path / "results.csv"
    first = ResultTable(path, COLUMNS)
    first.open()
    try:
        with pytest.raises(StudyError, match="in use by another campaign"):
            ResultTable(path, COLUMNS).open()
    finally:
        first.close()
    second = ResultTable(path, COLUMNS)
    second.open()
    second.close()
