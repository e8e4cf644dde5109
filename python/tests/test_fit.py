"""generator_slip fit: genhost's fit from Python, the same parameter files, the same refusals."""
import tomllib

import numpy as np
import pytest

from generator_slip import GenhostError, genhost
from generator_slip.cli import main
from generator_slip.machine_fit import fit
from generator_slip.parameters import checked_parameters


@pytest.fixture(scope="module")
def machines(top):
    return top / "examples" / "machines"


@pytest.mark.parametrize("name", ["awt27_sig", "awt27_thevenin"])
def test_fit_is_the_committed_parameter_file(machines, name, genhost_program):
    result = fit(machines / f"{name}.machine.toml", genhost=genhost_program)
    assert result.text == (machines / f"{name}.toml").read_text()
    assert result.generator == tomllib.loads(result.text)["generator"]
    assert genhost.check(result.generator, genhost=genhost_program).ok
    # The package takes the file as it takes any parameter file: every key, as the module's floats.
    taken = checked_parameters(machines / f"{name}.toml")
    assert taken.keys() == result.generator.keys()
    assert all(np.float32(result.generator[k]) == np.float32(v) for k, v in taken.items())
    slip = np.asarray(result.table["slip"])
    model, reference = np.asarray(result.table["model_torque_nm"]), np.asarray(result.table["reference_torque_nm"])
    # The line is the curve's tangent at synchronous speed, and on its rated point.
    at_zero = int(np.argmin(np.abs(slip)))
    assert slip[at_zero] == 0.0 and model[at_zero] == reference[at_zero] == 0.0
    assert np.all(np.sign(model[slip != 0]) == np.sign(slip[slip != 0]))


def test_a_mapping_fits_like_its_file(machines, genhost_program):
    data = tomllib.loads((machines / "awt27_thevenin.machine.toml").read_text())
    assert fit(data, genhost=genhost_program).generator == fit(machines / "awt27_thevenin.machine.toml",
                                                               genhost=genhost_program).generator


def test_even_points_span_both_sides(machines, genhost_program):
    table = fit(machines / "awt27_thevenin.machine.toml", points=9, genhost=genhost_program).table
    slip = np.asarray(table["slip"])
    assert len(slip) == 9 and slip[0] == pytest.approx(-slip[-1]) and slip[4] == pytest.approx(0.0, abs=1e-15)


def _with(machines, name, table, key, value):
    data = tomllib.loads((machines / name).read_text())
    data[table][key] = value
    return data


@pytest.mark.parametrize("name, table, key, value, message", [
    ("awt27_sig.machine.toml", "nameplate", "rated_speed_rpm", 1190.0, "no generating operating point"),
    ("awt27_sig.machine.toml", "nameplate", "pullout_ratio", 1.0, "pullout_ratio"),
    ("awt27_thevenin.machine.toml", "circuit", "rated_torque_nm", 40000.0, "rated_torque_nm"),
    ("awt27_thevenin.machine.toml", "circuit", "r2_ohm", 0.0, "r2_ohm"),
])
def test_data_without_a_generating_point_are_refused(machines, genhost_program, name, table, key, value, message):
    with pytest.raises(GenhostError, match=message) as raised:
        fit(_with(machines, name, table, key, value), genhost=genhost_program)
    assert raised.value.status == 2


def test_command_writes_the_file_and_the_table(machines, genhost_program, tmp_path, monkeypatch):
    monkeypatch.setenv("GENERATOR_SLIP_GENHOST", str(genhost_program))
    output, table = tmp_path / "generator.toml", tmp_path / "table.csv"
    assert main(["fit", str(machines / "awt27_sig.machine.toml"), "-o", str(output), "--table", str(table)]) == 0
    assert output.read_text() == (machines / "awt27_sig.toml").read_text()
    assert table.read_text().startswith("slip,speed_rpm,reference_torque_nm,model_torque_nm,")


def test_command_refuses_with_genhost_message(machines, genhost_program, tmp_path, monkeypatch, capsys):
    monkeypatch.setenv("GENERATOR_SLIP_GENHOST", str(genhost_program))
    bad = tmp_path / "motor.machine.toml"
    text = (machines / "awt27_sig.machine.toml").read_text()
    bad.write_text(text.replace("rated_speed_rpm = 1218.15", "rated_speed_rpm = 1181.85"))
    output = tmp_path / "generator.toml"
    assert main(["fit", str(bad), "-o", str(output)]) == 2
    assert "a motor's rating" in capsys.readouterr().err
    assert not output.exists()


def test_outputs_that_are_inputs_or_each_other_are_refused_by_genhost_and_nothing_is_written(machines, genhost_program, tmp_path,
                                                                                  monkeypatch, capsys):
    monkeypatch.setenv("GENERATOR_SLIP_GENHOST", str(genhost_program))
    machine = tmp_path / "machine.toml"
    machine.write_text((machines / "awt27_sig.machine.toml").read_text())
    program = tmp_path / "genhost"
    program.symlink_to(genhost_program)
    before = {path: path.read_bytes() for path in (machine, genhost_program)}
    for output, table in [(str(machine), None),                        # the machine's data
                          (str(tmp_path / "." / "machine.toml"), None),  # the same, spelt otherwise
                          (str(program), None),                         # genhost itself, through a link
                          (str(tmp_path / "out.toml"), str(tmp_path / "out.toml"))]:
        arguments = ["fit", str(machine), "--genhost", str(program), "-o", output] + (["--table", table] if table else [])
        assert main(arguments) == 2, arguments
        assert "output" in capsys.readouterr().err
    assert {path: path.read_bytes() for path in before} == before
    assert not (tmp_path / "out.toml").exists()
