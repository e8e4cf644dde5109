"""genhost from Python: its CSV as a table, its JSON summary as a dict, its refusals as exceptions."""
import tomllib

import numpy as np
import pytest

from generator_slip import GenhostError, GenhostNotFoundError, genhost
from generator_slip.units import rpm_from_rad_s


@pytest.fixture(scope="module")
def startup(top):
    return top / "examples" / "startup.toml"


@pytest.fixture(scope="module")
def startup_run(startup, library, genhost_program):
    return genhost.simulate(startup, library=library, genhost=genhost_program, end_s=9.0)


def test_simulate_gives_the_csv_and_the_summary(startup_run):
    result = startup_run
    assert result.ok
    summary = result.summary
    assert summary["command"] == "simulate" and summary["status"] == "ok"
    assert summary["softstart_lines"] == summary["softstart_window_calls"] > 0
    time = np.asarray(result.data["time_s"])
    assert time[0] == 0.0 and time[-1] == pytest.approx(9.0)
    window = np.asarray(result.data["softstart_window"]) != 0
    assert window.any() and not window[-1]
    assert np.asarray(result.data["connected"])[-1] == 1
    assert result.scenario["generator"]["softstart_torque_pu"] == 0.25


def test_a_dict_scenario_runs_like_its_file(startup, startup_run, library, genhost_program):
    with open(startup, "rb") as stream:
        scenario = tomllib.load(stream)
    result = genhost.simulate(scenario, library=library, genhost=genhost_program, end_s=9.0)
    assert np.array_equal(np.asarray(result.data), np.asarray(startup_run.data))
    def strip(summary):  # what names the files and their lines differs; the run itself must not
        kept = {k: v for k, v in summary.items() if k not in ("scenario", "outputs", "library", "events")}
        kept["events"] = [{k: v for k, v in e.items() if k != "line"} for e in summary["events"]]
        return kept
    assert strip(result.summary) == strip(startup_run.summary)


def test_a_changed_dict_changes_the_run(startup, startup_run, library, genhost_program):
    with open(startup, "rb") as stream:
        scenario = tomllib.load(stream)
    scenario["generator"]["softstart_torque_pu"] = 0.5
    result = genhost.simulate(scenario, library=library, genhost=genhost_program, end_s=9.0)
    assert abs(result.summary["peak_shaft_torque_nm"]) != abs(startup_run.summary["peak_shaft_torque_nm"])


def test_refused_scenario_raises_with_genhost_message(startup, library, genhost_program):
    with open(startup, "rb") as stream:
        scenario = tomllib.load(stream)
    scenario["drivetrain"]["rotor_inertia_kg_m2"] = scenario["drivetrain"].pop("rotor_inertia_kgm2")
    with pytest.raises(GenhostError, match="did you mean rotor_inertia_kgm2") as raised:
        genhost.simulate(scenario, library=library, genhost=genhost_program)
    assert raised.value.status == 2


def test_check_findings(params_file, genhost_program):
    assert genhost.check(params_file, genhost=genhost_program).findings == []
    with open(params_file, "rb") as stream:
        parameters = tomllib.load(stream)["generator"]
    parameters.update(torque_lag_s=0.0, softstart_torque_pu=3.0)
    result = genhost.check(parameters, genhost=genhost_program)
    assert not result.ok
    assert [(f.severity, f.key) for f in result.findings] == [("error", "torque_lag_s"), ("warning", "softstart_torque_pu")]


def test_curve_table(params_file, library, genhost_program):
    table = genhost.curve(params_file, library=library, genhost=genhost_program, points=11)
    assert len(np.asarray(table["slip"])) == 11
    assert list(table.keys())[:2] == ["generator_speed_rpm", "slip"]


def test_missing_genhost(params_file, tmp_path):
    with pytest.raises(GenhostNotFoundError, match="genhost not found"):
        genhost.check(params_file, genhost=tmp_path / "genhost")


def test_simulation_picture(startup_run, tmp_path):
    figure = startup_run.plot()
    assert len([a for a in figure.axes if a.get_ylabel()]) == 4  # three panels and the rotor's right axis
    target = tmp_path / "run.png"
    figure.savefig(target)
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def _run_columns(brake_from: int):
    # 100 rows: generator on from row 20, soft-start window rows 20 to 39, the brake from brake_from on.
    rows = np.arange(100)
    speed = 1.5 + 0.003 * rows
    return {"time_s": 0.1 * rows, "rotor_speed_rad_s": speed, "generator_speed_rpm": rpm_from_rad_s(speed * 90.0),
            "generator_switch": rows >= 20, "softstart_window": (rows >= 20) & (rows < 40),
            "brake_switch": rows >= brake_from, "aero_torque_nm": np.full(100, 4e5),
            "generator_brake_torque_nm": -4e3 * rows, "electrical_power_kw": 7.0 * rows}


@pytest.mark.parametrize("brake_from, shaded", [
    (100, ["generator on", "soft-start window"]),              # the brake never acts: no entry for it
    (80, ["generator on", "soft-start window", "brake on"]),
])
def test_simulation_picture_legends_above_the_panels_for_what_happened(brake_from, shaded):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from generator_slip.plots import plot_simulation
    figure = plot_simulation(_run_columns(brake_from), synchronous_speed_rpm=1500.0, gearbox_ratio=90.0)
    renderer = FigureCanvasAgg(figure).get_renderer()
    figure.draw(renderer)
    speed, torque, power, rotor = figure.axes
    labels = [text.get_text() for text in speed.get_legend().get_texts()]
    assert labels == ["generator", "synchronous", "rotor (right axis)"] + shaded
    for axis in (speed, torque, power):
        legend, panel = axis.get_legend().get_window_extent(renderer), axis.get_window_extent(renderer)
        assert legend.y0 >= panel.y1, f"the legend of '{axis.get_ylabel()}' lies on its panel"
    # The rotor's axis is the generator's divided by the ratio: the band lies under the line.
    assert np.allclose(np.array(rotor.get_ylim()) * 90.0, speed.get_ylim())
    assert rotor.get_zorder() < speed.get_zorder()



FAKE_GENHOST = """#!/usr/bin/env python3
# Stands in for genhost simulate: a CSV, and a summary whose excursions are read from beside it.
import json, os, sys
arguments = sys.argv[1:]
with open(arguments[arguments.index("-o") + 1], "w") as csv:
    csv.write("time_s,shaft_speed_rad_s\\n0,1.5\\n0.001,1.6\\n")
with open(os.path.join(os.path.dirname(__file__), "excursion.json")) as given:
    excursion = json.load(given)
with open(arguments[arguments.index("--summary-json") + 1], "w") as summary:
    json.dump({"command": "simulate", "status": "ok", "outside_range": excursion}, summary)
"""

EXCURSION = {"steps": 12, "first_time_s": 20.4, "last_time_s": 20.5, "duration_s": 0.011, "extreme_slip_pu": -3.5,
             "lowest_generating_power_kw": -341.0, "top_generator_speed_rpm": 1588.0,
             "overspeed_limit_rpm": 1800.0, "rules": ["pullout_slip", "power_sign"]}


@pytest.mark.parametrize("excursion", [EXCURSION, None])
def test_simulate_passes_the_excursions_through(startup, library, tmp_path, excursion):
    import json
    program = tmp_path / "genhost"
    program.write_text(FAKE_GENHOST)
    program.chmod(0o755)
    (tmp_path / "excursion.json").write_text(json.dumps(excursion))
    result = genhost.simulate(startup, library=library, genhost=program)
    assert result.summary["outside_range"] == excursion
    assert result.outside_range == excursion
