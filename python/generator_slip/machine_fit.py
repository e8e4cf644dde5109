"""Parameters from a machine's data: ``genhost fit`` from Python.

The fit itself is genhost's (one definition of it): from an equivalent
circuit (``[circuit]``) or a nameplate (``[nameplate]``) it writes a
``[generator]`` table, with comments citing the data and deriving each
fitted key, and the table of how far the model's line is from the
machine's curve across the slip range. ``fit`` runs it and returns both;
data with no generating operating point are refused with genhost's
message, as a :class:`GenhostError`.
"""
from __future__ import annotations

import os
import tempfile
from dataclasses import dataclass
from typing import Any, Mapping, Optional, Union

from .genhost import _ended_badly, _input_file, _program, _run, read_table
from .library_file import PathLike

MachineLike = Union[PathLike, Mapping[str, Any]]


@dataclass
class FitResult:
    """What ``genhost fit`` made of a machine's data.

    ``text``: the parameter file, comments and all (what genhost, the FMU's
    start values, the module and this package take). ``generator``: its
    ``[generator]`` table as a dict. ``table``: the line against the
    machine's curve (columns ``slip``, ``speed_rpm``, ``reference_torque_nm``,
    ``model_torque_nm``, ``reference_power_kw``, ``model_power_kw``), a
    DataFrame or a dict of arrays.
    """

    text: str
    generator: dict
    table: Any


def fit(machine: MachineLike, *, output: Optional[PathLike] = None, table_output: Optional[PathLike] = None,
        points: Optional[int] = None, genhost: Optional[PathLike] = None,
        timeout: Optional[float] = None) -> FitResult:
    """Fit a ``[generator]`` table to a machine's data (a TOML path, or a
    mapping holding a ``[circuit]`` or ``[nameplate]`` table and the
    ``[generator]`` keys the data cannot give).

    ``output`` and ``table_output`` also keep the parameter file and the
    table's CSV there (genhost writes them, whole or not at all);
    ``points`` gives the table at that many even slips instead of at
    chosen ones.
    """
    program = _program(genhost)
    with tempfile.TemporaryDirectory(prefix="generator_slip-fit-") as directory:
        machine_path = _input_file(machine, directory, "machine.toml")
        parameters_path = os.path.abspath(os.fspath(output)) if output is not None else os.path.join(directory, "generator.toml")
        csv_path = os.path.abspath(os.fspath(table_output)) if table_output is not None else os.path.join(directory, "table.csv")
        command = [program, "fit", machine_path, "-o", parameters_path, "--table", csv_path]
        if points is not None:
            command += ["--points", str(int(points))]
        done = _run(command, timeout)
        if done.returncode != 0:
            raise _ended_badly(done, command)
        with open(parameters_path, encoding="utf-8") as stream:
            text = stream.read()
        table = read_table(csv_path)
    import tomllib  # Python 3.11; the rest of the package runs without it
    return FitResult(text, tomllib.loads(text)["generator"], table)
