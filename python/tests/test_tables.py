"""The package's channel numbers, parameter table and rpm conversion are the C++ homes'."""
import re

import pytest

from generator_slip import PARAMETER_CHANNELS, channels


def _header_enums(top) -> dict:
    text = (top / "include" / "generator_slip.h").read_text()
    return {name: int(value) for name, value in re.findall(r"(GENERATOR_(?:IN|OUT)_[A-Z0-9_]+) = (\d+)", text)}


@pytest.fixture(scope="module")
def native(library):
    from generator_slip import native_calls
    return native_calls.load(library)


@pytest.fixture(scope="module")
def cpp_parameter_table(native):
    from generator_slip import native_calls
    return native_calls.parameter_table(native)


def test_call_channels_are_the_headers(top):
    enums = _header_enums(top)
    assert (channels.TIME, channels.AZIMUTH, channels.SHAFT_SPEED, channels.GENERATOR_SWITCH, channels.BRAKE_SWITCH) == (
        enums["GENERATOR_IN_TIME"], enums["GENERATOR_IN_AZIMUTH"], enums["GENERATOR_IN_OMEGA"],
        enums["GENERATOR_IN_ONOFF"], enums["GENERATOR_IN_BRAKE"])
    assert (channels.OUT_TORQUE, channels.OUT_POWER) == (enums["GENERATOR_OUT_TORQUE"], enums["GENERATOR_OUT_POWER"])


def test_the_parameter_table_has_the_cpp_tables_rows_in_its_order(cpp_parameter_table):
    assert [p.key for p in PARAMETER_CHANNELS] == [row[0] for row in cpp_parameter_table]


# Every column of every row, against the table the C++ homes are built with
# (read from the package's native half, which is linked with it).
@pytest.mark.parametrize("entry", PARAMETER_CHANNELS, ids=[p.key for p in PARAMETER_CHANNELS])
def test_each_parameter_is_the_cpp_tables(cpp_parameter_table, entry):
    row = {key: (key, channel, unit, meaning) for key, channel, unit, meaning in cpp_parameter_table}[entry.key]
    assert (entry.key, entry.channel, entry.unit, entry.meaning) == row


def test_the_rpm_conversion_is_the_models(native):
    from generator_slip.units import MODULE_PI, RAD_S_PER_RPM
    assert MODULE_PI == native.gsc_model_pi()
    assert RAD_S_PER_RPM == 2.0 * native.gsc_model_pi() / 60.0


def test_windows_layers_compile(top):
    # They cannot run here (no Windows Python); at least they must be valid Python.
    for name in ("module_windows.py", "capture_windows.py"):
        path = top / "python" / "generator_slip" / name
        compile(path.read_text(), str(path), "exec")
