"""The drivetrain's small-signal picture from Python, through ``genhost modes``.

``modes(scenario, winds)`` gives, per wind speed, the operating point and the
torsional mode with and without the generator's damping, as a table (a
pandas DataFrame where pandas is installed, else a dict of numpy arrays);
``linearize(scenario, wind)`` the state-space model about one operating
point. genhost does the work (docs/modes.md): the generator's slope and lag
are measured on a private copy of the module, never restated here.
"""
from __future__ import annotations

import os
import tempfile
from dataclasses import dataclass, field
from numbers import Real
from typing import Optional, Sequence, Union

import numpy as np

from .errors import GenhostError
from .genhost import ScenarioLike, _ended_badly, _input_file, _program, _run, _summary_written, read_table
from .library_file import PathLike, resolve_library

WindsLike = Union[None, Real, str, Sequence[Real]]


def _modes_run(scenario: ScenarioLike, wind: Optional[str], library, genhost, timeout) -> tuple:
    """One ``genhost modes`` run: (its CSV as a table, its summary as a dict)."""
    program = _program(genhost)
    module = resolve_library(library)
    with tempfile.TemporaryDirectory(prefix="generator_slip-genhost-") as directory:
        scenario_path = _input_file(scenario, directory, "scenario.toml")
        csv_path = os.path.join(directory, "modes.csv")
        summary_path = os.path.join(directory, "modes.json")
        command = [program, "modes", os.path.abspath(module), scenario_path, "-o", csv_path,
                   "--summary-json", summary_path]
        if wind is not None:
            command += ["--wind", wind]
        done = _run(command, timeout)
        summary = _summary_written(summary_path)
        # Status 1 is no failure when a wind speed had no operating point in
        # range: the table says which, and why. Any other cause (an output
        # lost) is.
        some_point_missing = summary is not None and any(p["status"] != "ok" for p in summary["points"])
        if done.returncode != 0 and not (done.returncode == 1 and some_point_missing):
            raise _ended_badly(done, command, summary)
        table = read_table(csv_path)
        if len(np.atleast_1d(table["wind_m_s"])) != len(summary["points"]):
            raise GenhostError(f"genhost modes wrote {len(table['wind_m_s'])} rows for {len(summary['points'])} "
                               f"wind speeds: {done.stderr.strip()}", done.returncode, done.stderr, command, summary)
        return table, summary


def _wind_arguments(winds: WindsLike) -> list:
    if winds is None or isinstance(winds, str):
        return [winds]
    if isinstance(winds, Real):
        return [repr(float(winds))]
    return [repr(float(w)) for w in winds]


def modes(scenario: ScenarioLike, winds: WindsLike = None, *, library: Optional[PathLike] = None,
          genhost: Optional[PathLike] = None, timeout: Optional[float] = None):
    """Operating points and torsional modes of a scenario (a TOML path or a dict) against wind speed.

    ``winds``: a sequence of wind speeds (m/s), one speed, a genhost range
    ``"FROM:TO:STEP"``, or None for the wind the scenario ends in. One row
    per wind speed, with genhost's CSV columns (docs/modes.md) and
    ``status`` ("ok", "no_operating_point", "out_of_range") and ``message``
    (why a wind has no point, or why there is no torsional mode).
    """
    arguments = _wind_arguments(winds)
    if not arguments:
        raise ValueError("modes: no wind speeds given")
    tables, points = [], []
    for wind in arguments:
        table, summary = _modes_run(scenario, wind, library, genhost, timeout)
        tables.append(table)
        points += summary["points"]
    status = [p["status"] for p in points]
    message = [p.get("message") or p.get("torsional_note") or "" for p in points]
    try:
        import pandas
    except ImportError:
        pandas = None
    if pandas is not None:
        frame = pandas.concat(tables, ignore_index=True)
        frame["status"] = status
        frame["message"] = message
        return frame
    merged = {name: np.concatenate([np.atleast_1d(t[name]) for t in tables]) for name in tables[0]}
    merged["status"] = np.array(status)
    merged["message"] = np.array(message)
    return merged


@dataclass
class LinearModel:
    """The drivetrain linearized about one operating point: dx/dt = A x + B u, y = C x + D u.

    Deviations from the operating point, all on the low-speed shaft: states,
    inputs and outputs are named in ``states``, ``inputs``, ``outputs``
    (SI units, as the names say). ``operating_point``, ``small_signal`` and
    ``torsional_mode`` are genhost's figures for the point; ``modes`` lists
    every mode of ``A``.
    """

    A: np.ndarray
    B: np.ndarray
    C: np.ndarray
    D: np.ndarray
    states: list
    inputs: list
    outputs: list
    wind_m_s: float
    operating_point: dict = field(default_factory=dict)
    small_signal: dict = field(default_factory=dict)
    torsional_mode: Optional[dict] = None
    modes: list = field(default_factory=list)


def linearize(scenario: ScenarioLike, wind: Optional[float] = None, *, generator_torque_held: bool = False,
              library: Optional[PathLike] = None, genhost: Optional[PathLike] = None,
              timeout: Optional[float] = None) -> LinearModel:
    """The state-space model about the operating point in a steady ``wind`` (m/s; None: the scenario's own).

    With ``generator_torque_held`` the generator's torque is a constant (no
    slope, no lag state): the model a linearization that leaves the
    electrical damping out would give. Raises GenhostError when the wind has
    no operating point in range.
    """
    _, summary = _modes_run(scenario, None if wind is None else repr(float(wind)), library, genhost, timeout)
    point = summary["points"][0]
    if point["status"] != "ok":
        raise GenhostError(f"wind {point['wind_m_s']} m/s: {point['message']}", 1, point["message"], [], summary)
    space = point["state_space_torque_held" if generator_torque_held else "state_space"]
    matrix = lambda rows, columns: np.array(rows, dtype=float).reshape(len(space[columns[0]]), len(space[columns[1]]))
    return LinearModel(A=matrix(space["a"], ("states", "states")), B=matrix(space["b"], ("states", "inputs")),
                       C=matrix(space["c"], ("outputs", "states")), D=matrix(space["d"], ("outputs", "inputs")),
                       states=list(space["states"]), inputs=list(space["inputs"]), outputs=list(space["outputs"]),
                       wind_m_s=point["wind_m_s"], operating_point=point["operating_point"],
                       small_signal=point["small_signal"], torsional_mode=point["torsional_mode"],
                       modes=point["modes_torque_held" if generator_torque_held else "modes"])
