"""Each mistake a user will make gives an exception naming its cause, never a crash."""
import glob
import math
import struct

import numpy as np
import pytest

import generator_slip as gs
from generator_slip import (ArrayDtypeError, ArrayShapeError, Generator, InputValueError, LibraryNotFoundError,
                            MissingSymbolError, NotALibraryError, ParameterError, WrongArchitectureError,
                            load_parameters)


def _elf_header(bits: int, machine: int) -> bytes:
    head = bytearray(64)
    head[:4] = b"\x7fELF"
    head[4] = 1 if bits == 32 else 2
    head[5] = 1  # little-endian
    head[6] = 1
    struct.pack_into("<HH", head, 16, 3, machine)  # shared object, machine
    return bytes(head)


def _pe_header(machine: int) -> bytes:
    head = bytearray(0x40 + 24)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    head[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<H", head, 0x44, machine)
    return bytes(head)


def _system_library_without_the_symbol() -> str:
    # The C maths library this very interpreter has loaded: right architecture, no generator_slip.
    with open("/proc/self/maps") as maps:
        found = sorted({line.split()[-1] for line in maps if "/libm.so" in line or "/libm-" in line})
    assert found, "libm is not mapped into this process"
    return found[0]


def test_real_library_of_the_other_word_size(params_file):
    # Debian's 32-bit C maths library, where the i386 architecture is installed (wine needs it).
    found = sorted(glob.glob("/lib/i386-linux-gnu/libm.so.6") + glob.glob("/usr/lib/i386-linux-gnu/libm.so.6"))
    if not found:
        pytest.skip("no 32-bit libm on this machine")
    with pytest.raises(WrongArchitectureError, match="32-bit Linux/ELF shared object for x86 .*loads only a 64-bit"):
        Generator(params_file, found[0])


LIBRARY_CASES = [
    ("missing", None, LibraryNotFoundError, "no such file"),
    ("directory", "dir", NotALibraryError, "not a file"),
    ("text", b"rated_power_kw = 2000\n" * 10, NotALibraryError, "not a shared library"),
    ("elf32-x86", _elf_header(32, 3), WrongArchitectureError, "32-bit Linux/ELF shared object for x86"),
    ("elf64-aarch64", _elf_header(64, 183), WrongArchitectureError, "AArch64"),
    ("windows-dll-32", _pe_header(0x14C), WrongArchitectureError, "32-bit Windows DLL"),
    ("windows-dll-64", _pe_header(0x8664), WrongArchitectureError, "64-bit Windows DLL"),
    ("truncated-elf", _elf_header(64, 62), NotALibraryError, "cannot be loaded"),
]


@pytest.mark.parametrize("name, content, error, message", LIBRARY_CASES, ids=[c[0] for c in LIBRARY_CASES])
def test_unusable_library_files(params_file, tmp_path, name, content, error, message):
    path = tmp_path / "GENERATOR.so"
    if content == "dir":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    with pytest.raises(error, match=message) as raised:
        Generator(params_file, path)
    assert str(path) in str(raised.value)
    assert list(p for p in tmp_path.iterdir() if p != path) == []  # no copy left behind


def test_library_without_the_function(params_file):
    with pytest.raises(MissingSymbolError, match="exports no function 'generator_slip'"):
        Generator(params_file, _system_library_without_the_symbol())


def test_default_library_from_the_environment(params_file, tmp_path, monkeypatch):
    monkeypatch.setenv(gs.LIBRARY_ENVIRONMENT_VARIABLE, str(tmp_path / "nowhere.so"))
    with pytest.raises(LibraryNotFoundError, match="nowhere.so"):
        Generator(params_file)


PARAMETER_CASES = [
    ("unknown-with-suggestion", {"rated_powr_kw": 2000.0}, "rated_power_kw", "unknown parameter 'rated_powr_kw'; did you mean rated_power_kw\\?"),
    ("unknown-lists-valid", {"colour": 1.0}, None, "valid names: rated_power_kw, synchronous_speed_rpm"),
    ("missing", {}, "brake_lag_s", "missing parameter brake_lag_s \\(s, channel 17\\)"),
    ("nan", {"torque_lag_s": math.nan}, None, "torque_lag_s \\(channel 8\\) = nan: not a finite number"),
    ("infinite", {"gearbox_ratio": math.inf}, None, "gearbox_ratio \\(channel 15\\) = inf"),
    ("beyond-float32", {"rated_power_kw": 1e39}, None, "rated_power_kw \\(channel 5\\) = 1e\\+39: not a finite number as a 32-bit float"),
    ("text", {"gearbox_ratio": "90"}, None, "gearbox_ratio \\(channel 15\\) must be a number"),
    ("bool", {"softstart_time_s": True}, None, "softstart_time_s \\(channel 9\\) must be a number"),
]


@pytest.mark.parametrize("name, change, drop, message", PARAMETER_CASES, ids=[c[0] for c in PARAMETER_CASES])
def test_unusable_parameters(params_file, library, name, change, drop, message):
    parameters = load_parameters(params_file)
    parameters.update(change)
    if drop:
        del parameters[drop]
    with pytest.raises(ParameterError, match=message):
        Generator(parameters, library)


def test_suggestion_skips_names_already_given(params_file, library):
    parameters = load_parameters(params_file)
    parameters["loss_4_pu"] = 0.0
    with pytest.raises(ParameterError) as raised:
        Generator(parameters, library)
    assert "did you mean" not in str(raised.value)  # loss_1..3 are all given


def test_parameter_file_errors(tmp_path, library):
    broken = tmp_path / "broken.toml"
    broken.write_text("[generator\nrated_power_kw = 1\n")
    with pytest.raises(ParameterError, match="not valid TOML"):
        Generator(broken, library)
    no_table = tmp_path / "empty.toml"
    no_table.write_text("[drivetrain]\n")
    with pytest.raises(ParameterError, match="no \\[generator\\] table"):
        Generator(no_table, library)


ARRAY_CASES = [
    ("time-2d", dict(time_s=np.zeros((3, 2))), ArrayShapeError, "time_s must be a 1-D array, not of shape \\(3, 2\\)"),
    ("time-scalar", dict(time_s=0.5), ArrayShapeError, "time_s must be a 1-D array"),
    ("speed-length", dict(shaft_speed_rad_s=np.zeros(4)), ArrayShapeError, "shaft_speed_rad_s has shape \\(4,\\); time_s has shape \\(3,\\)"),
    ("switch-length", dict(generator_on=[True, False]), ArrayShapeError, "generator_on has shape \\(2,\\)"),
    ("object", dict(brake_on=np.array([None, 1, 0], dtype=object)), ArrayDtypeError, "brake_on must hold real numbers.*object"),
    ("complex", dict(shaft_speed_rad_s=np.ones(3) * 1j), ArrayDtypeError, "complex128"),
    ("text", dict(time_s=["0.1", "0.2", "0.3"]), ArrayDtypeError, "time_s must hold real numbers"),
]


@pytest.mark.parametrize("name, change, error, message", ARRAY_CASES, ids=[c[0] for c in ARRAY_CASES])
def test_unusable_arrays(params_file, library, name, change, error, message):
    arguments = dict(time_s=np.array([0.1, 0.2, 0.3]), shaft_speed_rad_s=np.full(3, 1.8), generator_on=True, brake_on=False)
    arguments.update(change)
    with Generator(params_file, library) as generator:
        with pytest.raises(error, match=message):
            generator.run(**arguments)
        assert generator.calls == 0  # refused before any call


def test_step_refuses_non_numbers(params_file, library):
    with Generator(params_file, library) as generator:
        with pytest.raises(TypeError, match="shaft_speed_rad_s must be a number"):
            generator.step(0.1, "fast")
        with pytest.raises(TypeError, match="generator_on must be a bool or a number"):
            generator.step(0.1, 1.8, "on")


# Each input that the module would get as NaN or infinity: also a double
# that is finite but beyond the 32-bit range the channel holds.
NON_FINITE_CASES = [
    ("time_s", 0, math.nan), ("time_s", 0, 3.5e38), ("shaft_speed_rad_s", 1, math.inf),
    ("shaft_speed_rad_s", 1, -1e39), ("shaft_speed_rad_s", 1, math.nan), ("generator_on", 2, math.nan),
    ("brake_on", 3, -math.inf),
]


@pytest.mark.parametrize("name, position, value", NON_FINITE_CASES)
def test_non_finite_inputs_are_refused_before_the_call(params_file, library, call_path, name, position, value):
    # Refused, naming the argument (and for run the first index), with
    # nothing called: the generator goes on exactly as one that never saw it.
    good = [(0.01 * k, 1.8, True, False) for k in range(1, 6)]
    with Generator(params_file, library) as generator, Generator(params_file, library) as untouched:
        bad = list(good[2])
        bad[position] = value
        for k, call in enumerate(good):
            if k == 2:
                with pytest.raises(InputValueError, match=f"^{name} must be finite as a 32-bit float"):
                    generator.step(*bad)
            assert generator.step(*call) == untouched.step(*call)
        assert generator.calls == untouched.calls == len(good)
        arrays = [np.array([c[k] for c in good], dtype=float) for k in range(4)]
        arrays[position][3] = value
        with pytest.raises(InputValueError, match=rf"^{name}\[3\] must be finite as a 32-bit float"):
            generator.run(*arrays)
        assert generator.calls == len(good)


def test_runs_name_the_first_non_finite_element_of_a_long_array(params_file, library, call_path):
    # Long arrays are scanned in blocks: the first element refused is named
    # wherever it falls, at either end of a block, in the last part block,
    # or behind a later one.
    count = 3000
    with Generator(params_file, library) as generator:
        for first, later in [(0, None), (1023, 1024), (1024, None), (2047, 2999), (2048, None), (2999, None)]:
            speed = np.full(count, 1.8)
            speed[first] = math.nan
            if later is not None:
                speed[later] = math.inf
            with pytest.raises(InputValueError, match=rf"^shaft_speed_rad_s\[{first}\] must be finite .*not nan;"):
                generator.run(np.arange(count) * 1e-3, speed)
        assert generator.calls == 0


@pytest.mark.parametrize("preset, bits", [("win64", 64), ("win32", 32)])
def test_the_projects_windows_dlls_are_refused_by_name(top, params_file, preset, bits):
    dll = top / "build" / preset / "GENERATOR.dll"
    if not dll.is_file():
        pytest.skip(f"{dll} not built (make build-{preset})")
    with pytest.raises(WrongArchitectureError, match=f"a {bits}-bit Windows DLL .*this Python takes build/linux/GENERATOR.so"):
        Generator(params_file, dll)
