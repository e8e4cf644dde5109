"""Study files: what varies, the same cases on every run, and bad files
refused with status 2 before any case runs."""
from __future__ import annotations

import math
import tomllib

import pytest

from generator_slip.cli import main
from generator_slip.campaign.study import load_study
from generator_slip.toml_text import dumps as toml_text

from .campaign_support import STARTUP_SCENARIO, write_study

# Five keys of 40 values: 10^8 cases, counted, never made.
HUGE_KEYS = ["generator.softstart_torque_pu", "generator.softstart_time_s", "generator.torque_lag_s",
             "aero.wind_m_s", "initial.rotor_speed_rpm"]
HUGE_GRID = "[grid]\n" + "".join(f'"{key}" = [{", ".join(str(0.1 + i) for i in range(40))}]\n' for key in HUGE_KEYS)
GOOD_GRID = '[grid]\n"generator.softstart_torque_pu" = [0.25]\n'


@pytest.mark.parametrize("body, scenario, message", [
    ('[grid]\n"generator.softstart_torq_pu" = [0.2]\n', None,
     "[grid]: the scenario has no key 'generator.softstart_torq_pu'; valid keys: aero.air_density_kg_m3"),
    ('[grid]\n"generator.softstart_torque_pu" = [0.2, "high"]\n', None,
     "value 'high': expected a number, found 'high'"),
    ('[grid]\n"initial.generator" = ["on", 1]\n', None, "value 1: expected a string"),
    ('[grid]\n"aero.wind_m_s_by_time" = [[[0, 8.0]], [[0, "calm"]]]\n', None, "entry 1: entry 2: expected a number"),
    ('[grid]\n"generator.softstart_torque_pu" = []\n', None, "give a non-empty array"),
    ('[grid]\n', None, "[grid] is empty"),
    ('', None, "nothing varies"),
    (GOOD_GRID, "missing.toml", "base scenario"),
    ('[sample]\nn = 4\n"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n', None, "[sample] needs a seed"),
    ('[sample]\nseed = 1\n"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n', None, "[sample] needs n"),
    ('[sample]\nn = 4\nseed = 1\n"generator.torque_lag_s" = {uniform = [0.1, 0.02]}\n', None, "low < high"),
    ('[sample]\nn = 4\nseed = 1\n"generator.torque_lag_s" = {normal = [0.05, 0]}\n', None, "standard deviation"),
    ('[sample]\nn = 4\nseed = 1\n"initial.brake" = {uniform = [0, 1]}\n', None, "draws numbers"),
    ('[grid]\n"generator.torque_lag_s" = [0.05]\n[sample]\nn = 2\nseed = 1\n'
     '"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n', None, "in both [grid] and [sample]"),
    ('[grid]\n"aero.wind_m_s" = [8.0]\n"aero.wind_m_s_by_time" = [[[0, 8.0]]]\n', None, "short form"),
    ('[grid]\n"generator.torque_lag_s" = [0.05, 0.05]\n', None, "listed twice"),
    (GOOD_GRID + '[metrics]\ncolumns = ["peak_torque"]\n', None, "no metric 'peak_torque'"),
    (GOOD_GRID + 'wind = 3\n', None, "[grid]: the scenario has no key 'wind'"),
    ('runs = 3\n' + GOOD_GRID, None, "unknown entry runs"),
    ('[grid\n', None, "not valid TOML"),
    ('[grid]\n"generator.softstart_torque_pu" = [0.2]\ngenerator.softstart_torque_pu = [0.3]\n', None,
     "'generator.softstart_torque_pu' is given twice"),
    ('[sample]\nn = 2\nseed = 1\n"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n'
     'generator.torque_lag_s = {uniform = [0.03, 0.1]}\n', None, "'generator.torque_lag_s' is given twice"),
    (HUGE_GRID, None, "the study has 102400000 cases, more than 1000000"),
    ('[grid]\n"generator.softstart_torque_pu" = [0.2]\n', "dated.toml",
     "dated.toml: initial.when = 1979-05-27 is a date or time"),
])
def test_a_bad_study_is_refused_with_status_2_before_any_case_runs(tmp_path, capsys, logging_genhost,
                                                                  body, scenario, message):
    stand_in = logging_genhost()
    # A base scenario with a TOML date, which the campaign could not write into a case.
    (tmp_path / "dated.toml").write_text(STARTUP_SCENARIO.read_text().replace("[initial]", "[initial]\nwhen = 1979-05-27"))
    study = write_study(tmp_path, body, tmp_path / scenario if scenario else STARTUP_SCENARIO)
    status = main(["campaign", str(study), "--out", str(tmp_path / "out"), "--genhost", str(stand_in.path)])
    assert status == 2
    err = capsys.readouterr().err
    assert message in err and "Traceback" not in err and len(err.strip().splitlines()) == 1, err
    assert stand_in.runs() == []
    assert not (tmp_path / "out").exists()


def test_another_studys_results_in_the_same_directory_are_refused_and_left_alone(tmp_path, capsys, logging_genhost):
    out = tmp_path / "out"
    out.mkdir()
    other = b"case,generator.torque_lag_s,status,message\n1,0.05,ok,\n"
    (out / "results.csv").write_bytes(other)
    study = write_study(tmp_path, GOOD_GRID)
    assert main(["campaign", str(study), "--out", str(out), "--genhost", str(logging_genhost().path)]) == 2
    assert "holds another study's results" in capsys.readouterr().err
    assert (out / "results.csv").read_bytes() == other


def test_the_grid_is_the_full_product_first_key_slowest_in_both_key_spellings(tmp_path):
    study = load_study(write_study(tmp_path, '[grid]\n"generator.softstart_time_s" = [1.0, 2.0]\n'
                                             'aero.wind_m_s = [6, 8.5, 10]\n'))
    cases = study.cases()
    assert [c.key for c in cases] == ["1", "2", "3", "4", "5", "6"]
    assert [tuple(c.values.values()) for c in cases] == [(1.0, 6), (1.0, 8.5), (1.0, 10), (2.0, 6), (2.0, 8.5), (2.0, 10)]
    scenario = tomllib.loads(cases[4].scenario_text)
    assert scenario["generator"]["softstart_time_s"] == 2.0
    # The steady-wind short form becomes the scenario's one-row wind table.
    assert scenario["aero"]["wind_m_s_by_time"] == [[0.0, 8.5]]
    base = tomllib.loads(STARTUP_SCENARIO.read_text())
    assert {k: v for k, v in scenario.items() if k not in ("generator", "aero")} == \
        {k: v for k, v in base.items() if k not in ("generator", "aero")}


def test_an_event_and_a_whole_table_vary_by_key(tmp_path):
    study = load_study(write_study(tmp_path, '[grid]\n"event.0.generator_rpm_above" = [1300.0, 1450.0]\n'
                                             '"aero.wind_m_s_by_time" = [[[0, 8.0], [10, 11.0]]]\n'))
    scenario = tomllib.loads(study.cases()[1].scenario_text)
    assert scenario["event"] == [{"generator_rpm_above": 1450.0, "generator": "on"}]
    assert scenario["aero"]["wind_m_s_by_time"] == [[0, 8.0], [10, 11.0]]


SAMPLE = ('[sample]\nn = 200\nseed = 7\n'
          '"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n'
          '"generator.softstart_time_s" = {normal = [2.0, 1.0], bounds = [1.0, 2.5]}\n'
          '"initial.generator" = {choice = ["on", "off"]}\n')


def test_a_sample_draws_the_same_cases_on_every_run_within_its_bounds(tmp_path):
    path = write_study(tmp_path, SAMPLE)
    first, again = load_study(path).cases(), load_study(path).cases()
    assert [c.values for c in first] == [c.values for c in again]
    assert [c.scenario_text for c in first] == [c.scenario_text for c in again]
    lags = [c.values["generator.torque_lag_s"] for c in first]
    windows = [c.values["generator.softstart_time_s"] for c in first]
    assert all(0.02 <= v <= 0.1 for v in lags) and max(lags) - min(lags) > 0.06
    assert all(1.0 <= v <= 2.5 for v in windows)
    assert {c.values["initial.generator"] for c in first} == {"on", "off"}
    (tmp_path / "other").mkdir()
    reseeded = load_study(write_study(tmp_path / "other", SAMPLE.replace("seed = 7", "seed = 8"))).cases()
    assert [c.values for c in reseeded] != [c.values for c in first]


def test_a_sample_crosses_each_grid_point(tmp_path):
    study = load_study(write_study(tmp_path, '[grid]\n"aero.wind_m_s" = [6.0, 9.0]\n'
                                             '[sample]\nn = 3\nseed = 1\n"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n'))
    cases = study.cases()
    assert [c.values["aero.wind_m_s"] for c in cases] == [6.0] * 3 + [9.0] * 3
    assert len({c.values["generator.torque_lag_s"] for c in cases}) == 6


@pytest.mark.parametrize("value", [0.1, 1e-300, 2.5e20, 1 / 3, -0.0, math.inf, 7, True, "rk4",
                                   'quote " and back\\slash\nnew line\x7f', [[0, 8.0], [1.5, 9]]])
def test_scenario_text_reads_back_to_the_same_values(value):
    document = {"top": value, "table": {"key with space": value, "inner": {"x": value}}, "event": [{"a": value}, {"b": 1}]}
    assert tomllib.loads(toml_text(document)) == document


@pytest.mark.parametrize("options, message", [
    (["--workers", "0"], "--workers must be 1 or more"),
    (["--workers", "2", "--scheduler", "tcp://127.0.0.1:8786"], "an existing scheduler has its own workers"),
    (["--scheduler", "no-port"], "--scheduler no-port: cannot connect"),
    (["--scheduler", "tls://127.0.0.1:8786"], "a TLS scheduler needs Dask's TLS settings"),
    (["--scheduler", "ucx://127.0.0.1:8786"], "protocol ucx:// is not supported here"),
    (["--case-timeout", "0"], "--case-timeout takes a number of seconds above 0"),
    (["--retries", "-1"], "--retries must be 0 or more"),
    (["--scheduler-file", "no-scheduler.json", "--worker-timeout", "0.5"],
     "--scheduler-file no-scheduler.json: no scheduler wrote an address there within 0.5 s"),
    (["--library", "missing/GENERATOR.so"], "library missing/GENERATOR.so: no such file"),
])
def test_a_bad_option_is_refused_with_status_2_before_any_case_runs(tmp_path, capsys, logging_genhost,
                                                                   options, message):
    stand_in = logging_genhost()
    study = write_study(tmp_path, GOOD_GRID)
    assert main(["campaign", str(study), "--out", str(tmp_path / "out"), "--genhost", str(stand_in.path),
                 *options]) == 2
    err = capsys.readouterr().err
    assert message in err and "Traceback" not in err, err
    assert stand_in.runs() == []


def test_a_large_study_is_counted_and_made_lazily(tmp_path):
    study = load_study(write_study(tmp_path, HUGE_GRID))
    assert study.case_count == 40 ** 5
    first = next(study.iter_cases())
    assert first.key == "1".zfill(9) and first.values["initial.rotor_speed_rpm"] == 0.1


def test_a_missing_genhost_is_refused_with_status_2(tmp_path, capsys):
    study = write_study(tmp_path, GOOD_GRID)
    assert main(["campaign", str(study), "--out", str(tmp_path / "out"), "--genhost", str(tmp_path / "none")]) == 2
    assert "no such file" in capsys.readouterr().err
