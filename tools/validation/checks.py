"""The figures that must hold, as checks: each prints ok or FAIL and a
failed one makes the command fail. Tolerances are worked out from what
limits the agreement (single-precision channels, the model's 32-bit
arithmetic, OpenFAST's own builds), never fitted to a run."""
from __future__ import annotations

import csv
import math
import subprocess
from pathlib import Path

import numpy as np

from awt27_cases import CASE01, CASE02, MACHINES, RPM, ratings

failures: list = []


def check(ok: bool, what: str) -> None:
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def ulp(value: float) -> float:
    return float(np.spacing(np.float32(abs(value))))


def module_log(path: Path) -> dict:
    with open(path, newline="") as stream:
        rows = list(csv.DictReader(stream))
    return {k: np.array([float(r[k]) for r in rows]) for k in rows[0]}


def fitted_files_current(genhost: Path) -> None:
    """Each machine's parameter file is what genhost fit makes of its data now."""
    for data in sorted(MACHINES.glob("*.machine.toml")):
        made = subprocess.run([str(genhost), "fit", str(data)], capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        target = data.with_name(data.name.replace(".machine.toml", ".toml"))
        check(made.returncode == 0 and made.stdout == target.read_text(),
              f"{target.name} is what genhost fit makes of {data.name}")
    for target in sorted(MACHINES.glob("*.toml")):
        if target.name.endswith(".machine.toml"):
            continue
        judged = subprocess.run([str(genhost), "check", str(target)], capture_output=True, text=True, timeout=60,
                                stdin=subprocess.DEVNULL)
        check(judged.returncode == 0 and " 0 errors" in judged.stdout, f"genhost check passes {target.name}")


def deck_set_current(client: Path) -> None:
    """The 5 MW parameter file holds the deck's [generator] table."""
    import tomllib
    ours = tomllib.loads((MACHINES / "nrel5mw_fixed_speed.toml").read_text())["generator"]
    deck = {case: tomllib.loads((client / "deck" / case / "generator.toml").read_text())["generator"]
            for case in ("startup", "emergency_stop")}
    startup_but_brake = {k: v for k, v in deck["startup"].items() if k != "brake_torque_pu"}
    check(ours == deck["emergency_stop"] and startup_but_brake == {k: v for k, v in ours.items() if k != "brake_torque_pu"},
          "nrel5mw_fixed_speed.toml holds the deck's [generator] table (the start-up's but for its unused brake)")


def tolerances01() -> dict:
    """The module forms the slip in 32-bit floats from a 32-bit speed and a
    32-bit synchronous speed: each float step of the speed (7.6e-6 rad/s)
    moves the torque by slope x step / sync, 5.5e-3 N m here, and rounding
    the record, the synchronous speed and the slip adds a few such steps;
    eight are allowed. OpenFAST's channels are single precision: four
    steps of the speed column."""
    r = ratings(MACHINES / "awt27_sig.toml")
    sync = r["sync_rpm"] * RPM
    slope = r["torque_nm"] / r["rated_slip"]
    top_rpm = r["sync_rpm"] * (1.0 + r["pullout"] * r["rated_slip"])
    torque = 8.0 * slope * ulp(sync) / sync / 1000.0
    speed = 4.0 * ulp(top_rpm)
    power = torque * top_rpm * RPM + r["pullout"] * r["torque_nm"] / 1000.0 * speed * RPM
    return {"GenTq": torque, "GenSpeed": speed, "GenPwr": power, "RotSpeed": speed / 22.5 * 4.0}


def check01(case, work: Path) -> None:
    f = case.figures
    sig, mod = case.sig, case.module
    check(len(sig["Time"]) == len(mod["Time"]) == 5001, f"test #01: both runs write every step from 0 to 20 s ({f['steps']} rows)")
    log = module_log(work / "awt27" / CASE01 / f"{CASE01}_DISCON.generator.csv")
    cut = int(np.nonzero(log["connected"] == 1)[0][0])
    f["cut_in_row"] = cut
    check(np.all(mod["GenTq"][:cut] == 0.0) and np.all(np.abs(sig["GenTq"][:cut]) < 1e-3),
          f"test #01: before the module's cut-in (row {cut}) it gives no torque; the SIG, a hair below synchronous speed, "
          f"{np.abs(sig['GenTq'][:cut]).max() * 1000:.2f} N m")
    tol = tolerances01()
    f["tolerance"] = tol
    for column, unit in (("GenTq", "kN m"), ("GenSpeed", "rpm"), ("GenPwr", "kW"), ("RotSpeed", "rpm")):
        diff = np.abs(mod[column][cut:] - sig[column][cut:])
        f[column]["from_cut_in"] = float(diff.max())
        check(diff.max() <= tol[column], f"test #01: {column} equal to OpenFAST's generator on every step from the cut-in: "
                                         f"within {diff.max():.2e} {unit} (tolerance {tol[column]:.2e})")
    ref_m, ref_s = f["ref_module"], f["ref_sig"]
    check(ref_m["rotor_rpm"] < 0.1 and abs(ref_m["rotor_rpm"] - ref_s["rotor_rpm"]) < 1e-3,
          f"test #01: rotor speed against the r-test reference within {ref_m['rotor_rpm']:.3f} rpm, as OpenFAST's own "
          f"generator ({ref_s['rotor_rpm']:.3f} rpm)")


def check02(case, work: Path) -> None:
    f = case.figures
    p = f["published"]
    m = case.module
    early = m["Time"] < 8.7
    check(p["thevenin_motoring_min_knm"] < -10.0 and np.all(m["GenTq"][early] == 0.0),
          f"test #02 as published: OpenFAST's Thevenin generator motors the rotor up ({p['thevenin_motoring_min_knm']:.1f} kN m); "
          f"the module, switched on below synchronous speed, never cuts in")
    r = f["reference"]
    check(r["rows_aligned"] and r["GenTq"]["max"] < 0.05 and r["RotSpeed"]["max"] < 0.5,
          f"test #02: OpenFAST v5's Thevenin run reproduces the r-test reference (GenTq within "
          f"{r['GenTq']['max']:.3f} kN m, rotor speed within {r['RotSpeed']['max']:.2f} rpm)")
    b = {row["phase"]: row for row in f["variant_b"]["phases"]}
    gen = b["generating"]
    torque_mean = (gen["GenTq"]["module_mean"], gen["GenTq"]["thevenin_mean"])
    check(abs(torque_mean[0] - torque_mean[1]) < 0.01 * torque_mean[1] and gen["GenTq"]["max"] < 0.1,
          f"test #02 from 34 rpm, generating: mean GenTq {torque_mean[0]:.3f} against {torque_mean[1]:.3f} kN m, "
          f"at most {gen['GenTq']['max']:.3f} kN m apart")
    speed_mean = (gen["GenSpeed"]["module_mean"], gen["GenSpeed"]["thevenin_mean"])
    slip_ratio = (speed_mean[0] - 1200.0) / (speed_mean[1] - 1200.0)
    # The same aerodynamic torque on a line softer than the curve there.
    check(1.0 < slip_ratio < 1.1, f"test #02 from 34 rpm, generating: {speed_mean[0]:.2f} against {speed_mean[1]:.2f} rpm, "
                                  f"{100 * (slip_ratio - 1):.1f} % more slip on the line, which is below the curve")
    cut = b["cut-in"]["GenTq"]
    at_switch_on = cut["module"] / cut["thevenin"] if cut["at"] == 6.0 else math.nan
    check(0.8 < at_switch_on < 0.95, f"test #02 from 34 rpm: at the cut-in (6.9 % slip) the line gives {cut['module']:.2f} "
                                     f"against the curve's {cut['thevenin']:.2f} kN m")
    log = module_log(work / "awt27" / CASE02 / f"{CASE02}_DISCON_34rpm.generator.csv")
    rows = np.rint(case.thevenin_b["Time"] / 0.004).astype(int)
    sel = (case.thevenin_b["Time"] >= 6.5) & (case.thevenin_b["Time"] < 12.0)
    power_module = float(log["electrical_power_w"][rows[sel]].mean() / 1000.0)
    power_thevenin = float(case.thevenin_b["GenPwr"][sel].mean())
    f["variant_b"]["electrical_power_kw"] = [power_module, power_thevenin]
    check(abs(power_module - power_thevenin) < 0.01 * power_thevenin,
          f"test #02 from 34 rpm, generating: electrical power {power_module:.1f} against {power_thevenin:.1f} kW "
          f"(the loss curve through the circuit's copper losses)")
    brake = b["braking"]["HSSBrTq"]
    stops = (f["variant_b"]["module_stop_s"], f["variant_b"]["thevenin_stop_s"])
    check(abs(brake["module_mean"] - brake["thevenin_mean"]) < 0.01 * brake["thevenin_mean"] and abs(stops[0] - stops[1]) < 0.2,
          f"test #02 from 34 rpm, braking: the lagged brake's mean {brake['module_mean']:.3f} against the ramp's "
          f"{brake['thevenin_mean']:.3f} kN m; rotor stopped at {stops[0]:.2f} against {stops[1]:.2f} s")


def check_windows(result) -> None:
    for case, f in result.figures.items():
        check(f["rows"][0] == f["rows"][1] and f["cut_in_rows"][0] == f["cut_in_rows"][1],
              f"{case}: both builds write {f['rows'][0]} rows and cut in on the same row ({f['cut_in_s']:.4f} s)")
        check(bool(f["logs_identical"]) and f["log_bytes"] > 0,
              f"{case}: the soft-start logs are byte-identical ({f['log_bytes']} bytes)")
        # OpenFAST's two builds move the speed by the constant module's
        # difference; the model turns a speed difference into a torque one
        # through its slip line. Either is at least a float step.
        speed_builds = max(2.0 * f["constant"]["GenSpeed"]["max"], 2.0 * ulp(f["model"]["GenSpeed"]["peak"]))
        check(f["model"]["GenSpeed"]["max"] <= speed_builds,
              f"{case}: GenSpeed within {f['model']['GenSpeed']['max']:.2e} rpm between the builds; OpenFAST's own "
              f"builds differ by {f['constant']['GenSpeed']['max']:.2e} rpm with a constant torque")
        torque_builds = f["slope_knm_per_rpm"] * speed_builds + 2.0 * ulp(f["model"]["GenTq"]["peak"])
        f["torque_tolerance"] = torque_builds
        check(f["model"]["GenTq"]["max"] <= torque_builds,
              f"{case}: GenTq within {f['model']['GenTq']['max']:.2e} kN m between the builds (the slip line's image "
              f"of that speed difference: {torque_builds:.2e})")
        # The brake's torque depends on the speed only on its low-speed branch.
        brake_builds = f["brake_knm_per_rpm"] * speed_builds + 2.0 * ulp(f["model"]["HSSBrTqC"]["peak"])
        check(f["model"]["HSSBrTqC"]["max"] <= brake_builds,
              f"{case}: HSSBrTqC within {f['model']['HSSBrTqC']['max']:.2e} kN m between the builds "
              f"(allowed {brake_builds:.2e})")
