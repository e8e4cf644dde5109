"""The 5 MW start-up and emergency stop of the shared deck in both OpenFAST
builds: Linux `openfast` with the Linux module, `openfast.exe` under wine
with the win64 module; and the same pair with a module that only returns a
constant torque, which measures how far OpenFAST's own two builds differ.
"""
from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

from awt27_cases import RPM, ratings
from openfast_runs import copy_tree, run_openfast, set_value

CASES = ("startup", "emergency_stop")
# The constant module's torque in each case: about the torque the generator
# settles at there, so that the rotor turns near the same speeds.
CONSTANT_TORQUE_NM = {"startup": 12600.0, "emergency_stop": 48000.0}


@dataclass
class Pair:
    linux: dict
    windows: dict
    logs_identical: bool | None = None
    log_bytes: int = 0


@dataclass
class WindowsComparison:
    model: dict = field(default_factory=dict)      # case -> Pair
    constant: dict = field(default_factory=dict)   # case -> Pair
    slopes: dict = field(default_factory=dict)     # case -> the slip line, kN m per rpm
    brake_slopes: dict = field(default_factory=dict)
    figures: dict = field(default_factory=dict)


def _case(client: Path, work: Path, name: str, case: str, module: Path, constant: float | None) -> Path:
    target = work / name
    if not (target / "5MW_Baseline").is_dir():
        copy_tree(client / "deck", target)
    d = target / case
    set_value(d / "ServoDyn.dat", "DLL_FileName", f'"{module}"')
    if constant is not None:
        (d / "constant_torque.txt").write_text(f"{constant}\n")
        set_value(d / "ServoDyn.dat", "DLL_InFile", '"constant_torque.txt"')
    return d


def _run(d: Path, case: str, client: Path, wine_prefix: Path | None) -> dict:
    run = run_openfast(d, f"{case}.fst", client, wine_prefix)
    if not run.ended_normally:
        where = "openfast.exe under wine" if wine_prefix else "openfast"
        raise RuntimeError(f"{case} in {d}: {where} did not end normally (status {run.returncode}):\n{run.console[-2000:]}")
    return run.out()


def run_windows(client: Path, work: Path, modules: dict, wine_prefix: Path) -> WindowsComparison:
    """`modules`: linux, linux_constant, win64, win64_constant paths."""
    result = WindowsComparison()
    for case in CASES:
        dirs = {}
        outs = {}
        for platform, prefix in (("linux", None), ("windows", wine_prefix)):
            for kind in ("model", "constant"):
                module = modules[platform if kind == "model" else f"{platform}_constant"]
                torque = CONSTANT_TORQUE_NM[case] if kind == "constant" else None
                d = _case(client, work, f"{platform}-{kind}", case, module, torque)
                dirs[platform, kind] = d
                outs[platform, kind] = _run(d, case, client, prefix)
        model = Pair(outs["linux", "model"], outs["windows", "model"])
        logs = [dirs[p, "model"] / f"{case}.SrvD.generator.log" for p in ("linux", "windows")]
        if all(log.is_file() for log in logs):
            model.logs_identical = logs[0].read_bytes() == logs[1].read_bytes()
            model.log_bytes = len(logs[0].read_bytes())
        result.model[case] = model
        r = ratings(dirs["linux", "model"] / "generator.toml")
        result.slopes[case] = r["torque_nm"] / r["rated_slip"] / r["sync_rpm"] / 1000.0
        # Full brake torque over the low-speed branch's width, per generator rpm.
        result.brake_slopes[case] = (r["brake_pu"] * r["torque_nm"] / 1000.0 / r["brake_low_speed_rad_s"]
                                     * RPM / r["gearbox"])
        result.constant[case] = Pair(outs["linux", "constant"], outs["windows", "constant"])
    result.figures = figures(result)
    return result


def _largest(pair: Pair, column: str) -> dict:
    a, b = pair.linux[column], pair.windows[column]
    n = min(len(a), len(b))
    diff = np.abs(a[:n] - b[:n])
    k = int(diff.argmax())
    return {"max": float(diff[k]), "at": float(pair.linux["Time"][k]), "peak": float(np.abs(a).max())}


def _cut_in_row(out: dict) -> int:
    rows = np.nonzero(out["GenTq"] != 0.0)[0]
    return int(rows[0]) if len(rows) else -1


def figures(result: WindowsComparison) -> dict:
    f = {}
    for case in CASES:
        model, constant = result.model[case], result.constant[case]
        f[case] = {
            "rows": [len(model.linux["Time"]), len(model.windows["Time"])],
            "cut_in_rows": [_cut_in_row(model.linux), _cut_in_row(model.windows)],
            "cut_in_s": float(model.linux["Time"][max(_cut_in_row(model.linux), 0)]),
            "slope_knm_per_rpm": result.slopes[case],
            "brake_knm_per_rpm": result.brake_slopes[case],
            "logs_identical": model.logs_identical,
            "log_bytes": model.log_bytes,
            "model": {c: _largest(model, c) for c in ("GenTq", "GenSpeed", "RotSpeed", "HSSBrTqC", "GenPwr")},
            "constant": {c: _largest(constant, c) for c in ("GenTq", "GenSpeed", "RotSpeed")},
        }
    return f
