"""modes() and linearize(): genhost's small-signal picture as a table and as matrices."""
import os
import re
import subprocess
import sys

import numpy as np
import pytest

from conftest import TOP
from generator_slip import GenhostError, linearize, modes


@pytest.fixture(scope="module")
def startup(top):
    return top / "examples" / "startup.toml"


def test_modes_table_has_a_row_per_wind_and_says_which_have_no_point(startup, library, genhost_program):
    table = modes(startup, [8.0, 9.0, 40.0], library=library, genhost=genhost_program)
    assert list(np.asarray(table["wind_m_s"])) == [8.0, 9.0, 40.0]
    assert list(table["status"]) == ["ok", "ok", "no_operating_point"]
    assert "beyond pull-out" in list(table["message"])[2]
    frequency = np.asarray(table["torsional_frequency_hz"])
    assert np.isfinite(frequency[:2]).all() and np.isnan(frequency[2])
    held = np.asarray(table["torque_held_damping_ratio"])
    electrical = np.asarray(table["electrical_damping_ratio"])
    assert electrical[0] == pytest.approx(np.asarray(table["torsional_damping_ratio"])[0] - held[0])


def test_a_genhost_range_gives_the_same_rows_as_its_speeds(startup, library, genhost_program):
    by_range = modes(startup, "8:9:1", library=library, genhost=genhost_program)
    by_list = modes(startup, [8.0, 9.0], library=library, genhost=genhost_program)
    assert np.array_equal(np.asarray(by_range["torsional_frequency_hz"]), np.asarray(by_list["torsional_frequency_hz"]))
    with pytest.raises(ValueError, match="no wind speeds"):
        modes(startup, [], library=library, genhost=genhost_program)


def test_linearized_matrices_carry_the_modes_genhost_reports(startup, library, genhost_program):
    model = linearize(startup, 8.0, library=library, genhost=genhost_program)
    assert model.states == ["twist_rad", "rotor_speed_rad_s", "shaft_speed_rad_s", "generator_torque_nm"]
    assert model.A.shape == (4, 4) and model.B.shape == (4, len(model.inputs))
    assert model.C.shape == (len(model.outputs), 4) and model.D.shape == (len(model.outputs), len(model.inputs))
    # numpy's own eigenvalue solver finds the torsional mode genhost reports.
    eigenvalues = np.linalg.eigvals(model.A)
    mode = model.torsional_mode
    expected = -mode["damping_ratio"] * mode["natural_frequency_hz"] * 2 * np.pi + 2j * np.pi * mode["frequency_hz"]
    assert np.min(np.abs(eigenvalues - expected)) < 1e-6 * abs(expected)
    held = linearize(startup, 8.0, generator_torque_held=True, library=library, genhost=genhost_program)
    assert held.states == ["twist_rad", "rotor_speed_rad_s", "shaft_speed_rad_s"]
    omega = np.linalg.eigvals(held.A)
    assert np.max(omega.imag) / (2 * np.pi) == pytest.approx(mode["torque_held_frequency_hz"], rel=1e-9)


def test_linearize_refuses_a_wind_without_an_operating_point(startup, library, genhost_program):
    with pytest.raises(GenhostError, match="no operating point"):
        linearize(startup, 40.0, library=library, genhost=genhost_program)


def test_a_rigid_shaft_has_no_torsional_mode_and_the_table_says_so(startup, library, genhost_program):
    import tomllib
    with open(startup, "rb") as stream:
        scenario = tomllib.load(stream)
    for key in ("shaft_stiffness_nm_per_rad", "shaft_damping_nms_per_rad"):
        del scenario["drivetrain"][key]
    table = modes(scenario, 8.0, library=library, genhost=genhost_program)
    assert list(table["status"]) == ["ok"]
    assert "no torsional mode" in list(table["message"])[0]
    assert np.isnan(np.asarray(table["torsional_frequency_hz"])).all()
    model = linearize(scenario, 8.0, library=library, genhost=genhost_program)
    assert model.states == ["rotor_speed_rad_s", "generator_torque_nm"] and model.torsional_mode is None


def test_without_pandas_the_table_is_a_dict_of_arrays(startup, library, genhost_program, monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)  # import pandas now raises ImportError
    table = modes(startup, [8.0, 40.0], library=library, genhost=genhost_program)
    assert isinstance(table, dict)
    assert list(table["wind_m_s"]) == [8.0, 40.0] and list(table["status"]) == ["ok", "no_operating_point"]
    assert np.isfinite(table["torsional_frequency_hz"][0]) and np.isnan(table["torsional_frequency_hz"][1])


_DOC_BLOCKS = re.findall(r"```python\n(.*?)```", (TOP / "docs" / "modes.md").read_text(), re.S)


@pytest.mark.parametrize("block", _DOC_BLOCKS, ids=[f"block-{k}" for k in range(len(_DOC_BLOCKS))])
def test_the_examples_of_docs_modes_run_as_written(block, library, genhost_program):
    done = subprocess.run([sys.executable, "-c", block], cwd=TOP, capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, GENERATOR_SLIP_LIBRARY=str(library),
                                   GENERATOR_SLIP_GENHOST=str(genhost_program)))
    assert done.returncode == 0, done.stderr
