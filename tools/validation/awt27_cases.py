"""The AWT-27 certification cases, run with OpenFAST's own generators and
with the module in their place, and what they show.

Test #01 (simple induction generator) against the module given the same
line: every step from t = 0. Test #02 (Thevenin circuit, start-up,
overspeed shut-down, shaft brake) against the module given the line fitted
to the circuit: as published, and in the variant whose rotor is already
above synchronous speed when the generator is switched on.
"""
from __future__ import annotations

import math
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

from openfast_runs import REPO, copy_tree, module_input, read_reference, run_openfast, set_value

MACHINES = REPO / "examples" / "machines"
CASE01 = "AWT_YFix_WSt"
CASE02 = "AWT_WSt_StartUp_HighSpShutDown"
RPM = 2.0 * math.pi / 60.0


def prepare(client: Path, work: Path) -> Path:
    """The shared turbine files and both case folders, copied to WORK/awt27."""
    root = work / "awt27"
    root.mkdir(parents=True, exist_ok=True)
    for name in ("AWT27", CASE01, CASE02):
        copy_tree(client / "awt27" / name, root / name)
    return root


def point_at_module(case_dir: Path, servodyn: str, module: Path, case_toml: str, machine: str) -> None:
    set_value(case_dir / servodyn, "DLL_FileName", f'"{module}"')
    module_input(case_dir / case_toml, MACHINES / f"{machine}.toml", case_dir / case_toml)


def every_step(case_dir: Path, fst: str) -> None:
    set_value(case_dir / fst, "TStart", "0")
    set_value(case_dir / fst, "DT_Out", '"default"')


def _checked(run, what):
    if not run.ended_normally:
        raise RuntimeError(f"{what}: OpenFAST did not end normally (status {run.returncode}):\n" + run.console[-2000:])
    return run.out()


@dataclass
class Case01:
    sig: dict
    module: dict
    reference: dict
    rated_torque_knm: float
    rated_power_kw: float
    figures: dict = field(default_factory=dict)


def run_case01(client: Path, work: Path, module: Path) -> Case01:
    root = prepare(client, work)
    d = root / CASE01
    point_at_module(d, f"{CASE01}_ServoDyn_DISCON.dat", module, f"{CASE01}_generator.toml", "awt27_sig")
    for fst in (f"{CASE01}.fst", f"{CASE01}_DISCON.fst"):
        every_step(d, fst)
    sig = _checked(run_openfast(d, f"{CASE01}.fst", client), "test #01, OpenFAST's generator")
    mod = _checked(run_openfast(d, f"{CASE01}_DISCON.fst", client), "test #01, the module")
    ref = read_reference(client / "awt27" / "ref" / f"{CASE01}.ref.txt")
    rated = ratings(MACHINES / "awt27_sig.toml")
    case = Case01(sig, mod, ref, rated["torque_nm"] / 1000.0, rated["power_kw"])
    case.figures = figures01(case)
    return case


def ratings(path: Path) -> dict:
    import tomllib
    g = tomllib.loads(path.read_text())["generator"]
    sync = g["synchronous_speed_rpm"] * RPM
    rated = g["rated_speed_rpm"] * RPM
    return {"torque_nm": g["rated_power_kw"] * 1000.0 / rated, "power_kw": g["rated_power_kw"],
            "sync_rpm": g["synchronous_speed_rpm"], "rated_slip": (rated - sync) / sync,
            "gearbox": g["gearbox_ratio"], "pullout": g["pullout_torque_pu"], "brake_pu": g["brake_torque_pu"],
            "brake_low_speed_rad_s": g["brake_low_speed_rad_s"]}


def on_grid(out: dict, times: np.ndarray, column: str) -> np.ndarray:
    """The output's column on the reference's rows (both on the 0.004 s grid)."""
    index = np.rint(out["Time"] / 0.004).astype(int)
    where = {k: i for i, k in enumerate(index)}
    return np.array([out[column][where[int(round(t / 0.004))]] for t in times])


def figures01(c: Case01) -> dict:
    n = min(len(c.sig["Time"]), len(c.module["Time"]))
    f = {"steps": n}
    for column in ("GenTq", "GenSpeed", "GenPwr", "RotSpeed"):
        diff = np.abs(c.module[column][:n] - c.sig[column][:n])
        f[column] = {"first_row": float(diff[0]), "after_first": float(diff[1:].max()),
                     "at": float(c.sig["Time"][1 + int(diff[1:].argmax())])}
    f["sig_first_torque_knm"] = float(c.sig["GenTq"][0])
    f["module_first_torque_knm"] = float(c.module["GenTq"][0])
    f["first_speed_rpm"] = float(c.sig["GenSpeed"][0])
    # Against the 2019 reference, on its own rows (10-20 s every 0.02 s).
    t = c.reference["Time"]
    ref_rotor = c.reference["LSSGagVxa"]
    for name, out in (("sig", c.sig), ("module", c.module)):
        rotor = on_grid(out, t, "RotSpeed")
        gen = on_grid(out, t, "GenSpeed")
        f[f"ref_{name}"] = {"rotor_rpm": float(np.abs(rotor - ref_rotor).max()),
                            "gen_rpm": float(np.abs(gen - 22.5 * ref_rotor).max()),
                            "rotor_mean": float(rotor.mean()), "ref_rotor_mean": float(ref_rotor.mean()),
                            "torque_mean_knm": float(on_grid(out, t, "GenTq").mean())}
    return f


# The phases of test #02 once the generator is switched on at 6 s.
PHASES02 = (("cut-in", 6.0, 6.5), ("generating", 6.5, 12.0), ("overspeed", 12.0, 13.0),
            ("braking", 13.0, 17.2), ("stopped", 17.2, 20.0 + 1e-9))


@dataclass
class Case02:
    thevenin: dict           # OpenFAST's Thevenin generator, as published
    module: dict             # the module, as published (it cannot motor: see run_case02)
    module_run: object
    thevenin_b: dict         # both with the rotor above synchronous speed at switch-on
    module_b: dict
    reference: dict
    figures: dict = field(default_factory=dict)


def run_case02(client: Path, work: Path, module: Path) -> Case02:
    root = prepare(client, work)
    d = root / CASE02
    for variant in ("", "_34rpm"):
        point_at_module(d, f"{CASE02}_ServoDyn_DISCON{variant}.dat", module, f"{CASE02}_generator{variant}.toml",
                        "awt27_thevenin")
    thevenin = _checked(run_openfast(d, f"{CASE02}.fst", client), "test #02, OpenFAST's Thevenin generator")
    # As published the rotor is at rest when the generator is switched on:
    # the module waits for synchronous speed, the rotor never gets there, and
    # the deck's solution later fails; the run may end early.
    module_run = run_openfast(d, f"{CASE02}_DISCON.fst", client)
    thevenin_b = _checked(run_openfast(d, f"{CASE02}_34rpm.fst", client), "test #02 at 34 rpm, OpenFAST's Thevenin")
    module_b = _checked(run_openfast(d, f"{CASE02}_DISCON_34rpm.fst", client), "test #02 at 34 rpm, the module")
    ref = read_reference(client / "awt27" / "ref" / f"{CASE02}.ref.txt")
    # The reference has no GenSpeed: shaft power over shaft torque.
    with np.errstate(divide="ignore", invalid="ignore"):
        ref["GenSpeed"] = np.where(np.abs(ref["HSShftTq"]) > 1e-3, ref["HSShftPwr"] / ref["HSShftTq"] / RPM, np.nan)
    case = Case02(thevenin, module_run.out(), module_run, thevenin_b, module_b, ref)
    case.figures = figures02(case)
    return case


def stop_time(out: dict, after: float = 13.0) -> float:
    """First row after `after` with the rotor below 0.1 rpm."""
    k = np.nonzero((out["Time"] > after) & (np.abs(out["RotSpeed"]) < 0.1))[0]
    return float(out["Time"][k[0]]) if len(k) else math.nan


def figures02(c: Case02) -> dict:
    f = {}
    m, t = c.module, c.thevenin
    f["published"] = {
        "module_rows": len(m["Time"]),
        "module_end_s": float(m["Time"][-1]),
        "module_status": c.module_run.returncode,
        "module_message": next((line.strip() for line in c.module_run.console.splitlines() if "DLL_controller_call" in line), ""),
        "module_max_torque_knm": float(np.abs(m["GenTq"]).max()),
        "speed_at_switch_on_rpm": float(np.interp(6.0, t["Time"], t["GenSpeed"])),
        "thevenin_motoring_min_knm": float(t["GenTq"][(t["Time"] >= 6.0) & (t["Time"] < 12.0)].min()),
        "thevenin_peak_speed_rpm": float(t["GenSpeed"].max()),
        "thevenin_stop_s": stop_time(t),
        "reference_stop_s": stop_time({"Time": c.reference["Time"], "RotSpeed": c.reference["RotSpeed"]}),
    }
    # OpenFAST v5's Thevenin run against the 2019 reference, on its rows.
    ref = c.reference
    common = min(len(ref["Time"]), len(t["Time"]))
    same_rows = np.allclose(ref["Time"][:common], t["Time"][:common], atol=1e-6)
    f["reference"] = {"rows_aligned": bool(same_rows)}
    if same_rows:
        for column in ("GenTq", "HSSBrTq", "RotSpeed", "GenPwr"):
            diff = np.abs(t[column][:common] - ref[column][:common])
            f["reference"][column] = {"max": float(diff.max()), "at": float(t["Time"][int(diff.argmax())]),
                                      "peak": float(np.abs(ref[column][:common]).max())}
        gen = ref["GenSpeed"][:common]
        ok = ~np.isnan(gen) & (t["GenTq"][:common] > 0.0)
        f["reference"]["GenSpeed_generating"] = float(np.abs(t["GenSpeed"][:common][ok] - gen[ok]).max())
    # Variant B, phase by phase.
    mb, tb = c.module_b, c.thevenin_b
    rows = []
    for name, start, end in PHASES02:
        sel = (tb["Time"] >= start - 1e-9) & (tb["Time"] < end - 1e-9)
        row = {"phase": name, "start": start, "end": end}
        for column in ("GenTq", "GenSpeed", "HSSBrTq", "GenPwr"):
            diff = np.abs(mb[column][sel] - tb[column][sel])
            k = int(diff.argmax())
            row[column] = {"max": float(diff[k]), "at": float(tb["Time"][sel][k]),
                           "module": float(mb[column][sel][k]), "thevenin": float(tb[column][sel][k]),
                           "module_mean": float(mb[column][sel].mean()), "thevenin_mean": float(tb[column][sel].mean())}
        rows.append(row)
    f["variant_b"] = {"phases": rows, "module_stop_s": stop_time(mb), "thevenin_stop_s": stop_time(tb),
                      "speed_at_switch_on_rpm": float(np.interp(6.0, tb["Time"], tb["GenSpeed"]))}
    return f
