"""The generator's parameters by genhost's TOML names, and their checks.

A parameter set is a mapping from the 14 names below to numbers in the units
the names carry. The library reads these channels on its first call only.
The table below is the package's copy of the C++ parameter table that
genhost, the FMU and the OpenFAST module share: the package must read it
without any build (a campaign's client, Windows). A table-driven test holds
every column of every row to the C++ table, read from the native half.
"""
from __future__ import annotations

import difflib
import os
import tomllib
from dataclasses import dataclass
from typing import Mapping, Union

import numpy as np

from .errors import ParameterError


@dataclass(frozen=True)
class ParameterChannel:
    """One parameter: its TOML key, library input channel, unit and meaning."""

    key: str
    channel: int
    unit: str
    meaning: str


PARAMETER_CHANNELS: tuple[ParameterChannel, ...] = (
    ParameterChannel("rated_power_kw", 5, "kW", "rated electrical power"),
    ParameterChannel("synchronous_speed_rpm", 6, "rpm", "synchronous speed, generator side"),
    ParameterChannel("rated_speed_rpm", 7, "rpm", "rated speed, generator side"),
    ParameterChannel("torque_lag_s", 8, "s", "time constant of the generator torque lag"),
    ParameterChannel("softstart_time_s", 9, "s", "length of the soft-start window after each cut-in"),
    ParameterChannel("softstart_torque_pu", 10, "per unit of rated torque", "torque limit inside the soft-start window"),
    ParameterChannel("pullout_torque_pu", 11, "per unit of rated torque", "pull-out torque limit"),
    ParameterChannel("loss_1_pu", 12, "per unit of rated power", "loss at zero slip"),
    ParameterChannel("loss_2_pu", 13, "per unit of rated power", "loss at half rated slip, less half of loss_1"),
    ParameterChannel("loss_3_pu", 14, "per unit of rated power", "loss at rated slip"),
    ParameterChannel("gearbox_ratio", 15, "-", "generator speed over low-speed shaft speed"),
    ParameterChannel("brake_torque_pu", 16, "per unit of rated torque", "brake torque, generator side"),
    ParameterChannel("brake_lag_s", 17, "s", "time constant of the brake torque lag"),
    ParameterChannel("brake_low_speed_rad_s", 19, "rad/s, low-speed shaft", "speed below which the brake torque falls linearly to zero"),
)

PARAMETER_KEYS: tuple[str, ...] = tuple(p.key for p in PARAMETER_CHANNELS)
_BY_KEY = {p.key: p for p in PARAMETER_CHANNELS}

ParametersLike = Union[Mapping[str, float], str, "os.PathLike[str]"]


def channel_of(key: str) -> ParameterChannel:
    """The table entry of a parameter name; unknown names raise ParameterError."""
    try:
        return _BY_KEY[key]
    except KeyError:
        raise ParameterError(_unknown_key_message(key, given=())) from None


def _unknown_key_message(key: str, given) -> str:
    # Suggest only names not given already: a name that is present is not what was meant.
    candidates = [k for k in PARAMETER_KEYS if k not in given]
    close = difflib.get_close_matches(key, candidates, n=1, cutoff=0.6)
    hint = f"; did you mean {close[0]}?" if close else ""
    return f"unknown parameter {key!r}{hint} (valid names: {', '.join(PARAMETER_KEYS)})"


def load_parameters(path: Union[str, "os.PathLike[str]"]) -> dict[str, float]:
    """The ``[generator]`` table of a genhost parameter or scenario TOML file."""
    try:
        with open(path, "rb") as stream:
            document = tomllib.load(stream)
    except tomllib.TOMLDecodeError as error:
        raise ParameterError(f"{os.fspath(path)}: not valid TOML: {error}") from None
    except OSError as error:
        raise ParameterError(f"{os.fspath(path)}: cannot read the parameter file: {error.strerror}") from None
    table = document.get("generator")
    if not isinstance(table, dict):
        raise ParameterError(f"{os.fspath(path)}: no [generator] table")
    return dict(table)


def checked_parameters(parameters: ParametersLike) -> dict[str, float]:
    """The parameter set as the library will see it: all 14 names, values rounded to 32-bit floats.

    Refuses unknown names (with a did-you-mean and the list of valid ones),
    missing names, values that are not real numbers, and values that are
    NaN or infinite once rounded to 32 bits.
    """
    if isinstance(parameters, (str, os.PathLike)):
        parameters = load_parameters(parameters)
    if not isinstance(parameters, Mapping):
        raise ParameterError(f"parameters must be a mapping of names to numbers or a TOML path, not {type(parameters).__name__}")
    for key in parameters:
        if key not in _BY_KEY:
            raise ParameterError(_unknown_key_message(str(key), given=parameters.keys()))
    missing = [k for k in PARAMETER_KEYS if k not in parameters]
    if missing:
        raise ParameterError(
            "missing parameter" + ("s " if len(missing) > 1 else " ")
            + ", ".join(f"{k} ({_BY_KEY[k].unit}, channel {_BY_KEY[k].channel})" for k in missing))
    values = {}
    for key in PARAMETER_KEYS:
        raw = parameters[key]
        entry = _BY_KEY[key]
        if isinstance(raw, (bool, np.bool_)) or not isinstance(raw, (int, float, np.integer, np.floating)):
            raise ParameterError(f"{key} (channel {entry.channel}) must be a number in {entry.unit}, not {raw!r}")
        try:
            with np.errstate(over="ignore", invalid="ignore"):
                as_float32 = np.float32(float(raw))
        except OverflowError:
            as_float32 = np.float32(np.inf)
        if not np.isfinite(as_float32):
            raise ParameterError(
                f"{key} (channel {entry.channel}) = {raw!r}: not a finite number as a 32-bit float "
                f"(the library would compute with it unguarded, and a NaN stays in its state until it is unloaded)")
        values[key] = float(as_float32)
    return values
