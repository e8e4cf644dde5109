"""Running genhost (the project's command-line host) from Python.

``simulate`` runs ``genhost simulate`` on a scenario file or a dict and
returns its CSV as a table and its machine-readable summary
(``--summary-json``) as a dict; ``curve`` and ``check`` do the same for
``genhost curve`` and ``genhost check``. genhost is found at
``$GENERATOR_SLIP_GENHOST`` or, in a source tree, at ``build/linux/genhost``.

genhost is started with an argument list, never through a shell; every path
handed to it is made absolute first, so no file name can be taken for an
option.
"""
from __future__ import annotations

import json
import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Mapping, Optional, Union

import numpy as np

from . import toml_text
from .errors import GenhostError, GenhostNotFoundError
from .library_file import PathLike, resolve_library

GENHOST_ENVIRONMENT_VARIABLE = "GENERATOR_SLIP_GENHOST"

ScenarioLike = Union[PathLike, Mapping[str, Any]]


def default_genhost() -> Path:
    """``$GENERATOR_SLIP_GENHOST``, else ``build/linux/genhost`` next to the package in a source tree."""
    named = os.environ.get(GENHOST_ENVIRONMENT_VARIABLE)
    if named:
        return Path(named)
    return Path(__file__).resolve().parent.parent.parent / "build" / "linux" / ("genhost.exe" if sys.platform == "win32" else "genhost")


def _program(genhost: Optional[PathLike]) -> str:
    path = default_genhost() if genhost is None else Path(os.fspath(genhost))
    if not path.is_file():
        raise GenhostNotFoundError(f"genhost not found at {path}: build it (make build-linux), "
                                   f"pass genhost=..., or set {GENHOST_ENVIRONMENT_VARIABLE}")
    return os.path.abspath(path)


def read_table(path: Union[str, Path]):
    """A genhost CSV: a pandas DataFrame when pandas is installed, else a dict of numpy arrays by column."""
    try:
        import pandas
    except ImportError:
        pandas = None
    if pandas is not None:
        return pandas.read_csv(path)
    with open(path) as stream:
        names = stream.readline().strip().split(",")
        values = np.loadtxt(stream, delimiter=",", ndmin=2)
    return {name: values[:, k] for k, name in enumerate(names)}


def _input_file(source: Union[PathLike, Mapping[str, Any]], directory: str, name: str) -> str:
    if isinstance(source, Mapping):
        path = os.path.join(directory, name)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(toml_text.dumps(source))
        return path
    return os.path.abspath(os.fspath(source))


def _run(command: list, timeout: Optional[float]) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, stdin=subprocess.DEVNULL)


def _ended_badly(done: subprocess.CompletedProcess, command: list, summary: Optional[dict] = None) -> GenhostError:
    """The error of a genhost run that ended with a status its caller does not take."""
    return GenhostError(f"genhost {command[1]} ended with status {done.returncode}: {done.stderr.strip()}",
                        done.returncode, done.stderr, command, summary)


def _summary_written(path: str) -> Optional[dict]:
    """genhost's --summary-json, or None where it wrote none."""
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as stream:
        return json.load(stream)


@dataclass
class SimulationResult:
    """The outcome of ``genhost simulate``.

    ``data``: the CSV (one row per written step; columns in docs/genhost.md),
    a DataFrame or a dict of arrays. ``summary``: the machine-readable
    summary. ``scenario``: the scenario as a dict. ``report``: the text
    summary genhost printed. ``title``: the scenario's path as given
    (empty for a dict), used as the picture's title. ``outside_range``:
    the summary's excursions from the operating range, None when the run
    stayed in range.
    """

    data: Any
    summary: dict
    scenario: dict
    report: str
    library: Path
    title: str = ""

    @property
    def ok(self) -> bool:
        return self.summary.get("status") == "ok"

    @property
    def outside_range(self) -> Optional[dict]:
        """genhost's ``outside_range`` as it wrote it: steps, first and last time, extreme slip, ..., rules."""
        return self.summary.get("outside_range")

    def plot(self, **options):
        """The three panels of genhost's picture (speeds, torques, power) as a matplotlib Figure."""
        from .plots import plot_simulation
        from .physics import synchronous_speed_rad_s
        from .units import rpm_from_rad_s
        synchronous = rpm_from_rad_s(synchronous_speed_rad_s(self.scenario["generator"], self.library))
        options.setdefault("title", self.title)
        options.setdefault("gearbox_ratio", self.scenario["generator"]["gearbox_ratio"])
        return plot_simulation(self.data, synchronous_speed_rpm=synchronous, **options)


def simulate(scenario: ScenarioLike, *, library: Optional[PathLike] = None, genhost: Optional[PathLike] = None,
             step_s: Optional[float] = None, end_s: Optional[float] = None, output_every: Optional[int] = None,
             check: bool = True, timeout: Optional[float] = None) -> SimulationResult:
    """Run ``genhost simulate`` on a scenario (a TOML path, or a dict of the same tables).

    ``step_s``, ``end_s``, ``output_every`` override the scenario's
    ``[time]`` table. With ``check`` (the default) a run that genhost
    refuses or that fails raises :class:`GenhostError` (carrying the
    summary when one was written); without it, a failed run is returned
    with ``summary["status"] == "failed"`` and only refusals raise.
    """
    program = _program(genhost)
    module = resolve_library(library)
    with tempfile.TemporaryDirectory(prefix="generator_slip-genhost-") as directory:
        scenario_path = _input_file(scenario, directory, "scenario.toml")
        csv_path = os.path.join(directory, "run.csv")
        summary_path = os.path.join(directory, "summary.json")
        command = [program, "simulate", os.path.abspath(module), scenario_path, "-o", csv_path,
                   "--summary-json", summary_path]
        for option, value in (("--step", step_s), ("--end", end_s), ("--output-every", output_every)):
            if value is not None:
                command += [option, repr(value) if isinstance(value, float) else str(int(value))]
        done = _run(command, timeout)
        summary = _summary_written(summary_path)
        failed_run = summary is not None and done.returncode == 1
        if done.returncode != 0 and (check or not failed_run):
            raise _ended_badly(done, command, summary)
        data = read_table(csv_path) if os.path.exists(csv_path) else None
        scenario_table = dict(scenario) if isinstance(scenario, Mapping) else _read_toml(scenario_path)
    title = "" if isinstance(scenario, Mapping) else os.fspath(scenario)
    return SimulationResult(data, summary, scenario_table, done.stdout, module, title)


def _read_toml(path: str) -> dict:
    import tomllib
    with open(path, "rb") as stream:
        return tomllib.load(stream)


def curve(parameters: ScenarioLike, *, library: Optional[PathLike] = None, genhost: Optional[PathLike] = None,
          points: Optional[int] = None, timeout: Optional[float] = None):
    """``genhost curve``: steady torque and power against generator speed, as a table.

    ``parameters``: a parameter or scenario TOML path, or a mapping of the
    generator's parameters (written as a ``[generator]`` table).
    """
    program = _program(genhost)
    module = resolve_library(library)
    with tempfile.TemporaryDirectory(prefix="generator_slip-genhost-") as directory:
        source = {"generator": dict(parameters)} if isinstance(parameters, Mapping) else parameters
        path = _input_file(source, directory, "params.toml")
        csv_path = os.path.join(directory, "curve.csv")
        command = [program, "curve", os.path.abspath(module), path, "-o", csv_path]
        if points is not None:
            command += ["--points", str(int(points))]
        done = _run(command, timeout)
        if done.returncode != 0:
            raise _ended_badly(done, command)
        return read_table(csv_path)


@dataclass
class Finding:
    """One finding of ``genhost check``: ``severity`` ("error" or "warning"), the parameter ``key``, the ``message``."""

    severity: str
    key: Optional[str]
    line: Optional[int]
    message: str


@dataclass
class CheckResult:
    """The findings of ``genhost check``; ``ok`` when there are no errors."""

    findings: list = field(default_factory=list)
    report: str = ""

    @property
    def errors(self) -> list:
        return [f for f in self.findings if f.severity == "error"]

    @property
    def warnings(self) -> list:
        return [f for f in self.findings if f.severity == "warning"]

    @property
    def ok(self) -> bool:
        return not self.errors


_FINDING = re.compile(r"^(?P<file>.*?):(?P<line>\d+)?:? ?(?P<severity>error|warning): (?P<message>.*)$")
_KEY = re.compile(r"^(?P<key>[a-z0-9_]+) \(channel \d+\)")


def check(parameters: ScenarioLike, *, genhost: Optional[PathLike] = None, timeout: Optional[float] = None) -> CheckResult:
    """``genhost check``: judge a parameter set (a TOML path or a mapping) before it is used."""
    program = _program(genhost)
    with tempfile.TemporaryDirectory(prefix="generator_slip-genhost-") as directory:
        source = {"generator": dict(parameters)} if isinstance(parameters, Mapping) else parameters
        path = _input_file(source, directory, "params.toml")
        command = [program, "check", path]
        done = _run(command, timeout)
    if done.returncode not in (0, 1):
        raise _ended_badly(done, command)
    findings = []
    for text in (done.stdout + done.stderr).splitlines():
        match = _FINDING.match(text)
        if match:
            message = match.group("message")
            key = _KEY.match(message)
            findings.append(Finding(match.group("severity"), key.group("key") if key else None,
                                    int(match.group("line")) if match.group("line") else None, message))
    return CheckResult(findings, done.stdout + done.stderr)
