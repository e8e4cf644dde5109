"""Checks of the real OpenFAST runs against the module and the physics.

   check-openfast.py WORK_DIR

WORK_DIR holds the run cases (startup/, emergency_stop/, rated_wind/) as
run-openfast.sh leaves them. What the module computed is already compared with the core
(core-csv); here: that OpenFAST applied what the module wrote, that the
module saw the speeds the README says ServoDyn passes, the cut-in, the
settled slip, the stop on the brake, and the restart.
"""
import csv
import math
import struct
import sys
import tomllib
from pathlib import Path

DT = 0.00625
RPM = 2.0 * math.pi / 60.0
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def read_out(path):
    lines = path.read_text().splitlines()
    head = next(i for i, line in enumerate(lines) if line.startswith("Time"))
    names = [n.strip() for n in lines[head].split("\t")]
    rows = [[float(x) for x in line.split("\t")] for line in lines[head + 2:] if line.strip()]
    return {n: [r[i] for r in rows] for i, n in enumerate(names)}, lines[head + 2:]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def read_csv(path):
    """The module's log: every number the shortest decimal of a float."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {k: [f32(float(r[k])) for r in rows] for k in rows[0]}


def ratings(case_dir):
    g = tomllib.loads((case_dir / "generator.toml").read_text())["generator"]
    sync = g["synchronous_speed_rpm"] * RPM
    rated = g["rated_speed_rpm"] * RPM
    rated_torque = g["rated_power_kw"] * 1000.0 / rated
    return g, sync, (rated - sync) / sync, rated_torque


def mean(xs):
    return sum(xs) / len(xs)


def applied_as_written(name, out, log):
    """OpenFAST's GenTq and HSSBrTqC are records 47 and 107 of the call at
    that time; record 20 is GenSpeed extrapolated from the three steps
    before (InterpOrder 2), the history before t = 0 holding u(0)."""
    n = len(out["Time"])
    check(len(log["time_s"]) == n, f"{name}: one module call per output row ({len(log['time_s'])} calls, {n} rows)")
    check(all(log["time_s"][k] == f32(k * DT) for k in range(n)), f"{name}: call k at t = k x DT in single precision")
    torque = max(abs(out["GenTq"][k] - log["generator_torque_nm"][k] / 1000.0) /
                 max(1e-3, abs(out["GenTq"][k])) for k in range(n))
    check(torque < 1e-6, f"{name}: GenTq is the module's generator torque on every row (worst relative {torque:.1e})")
    brake = max(abs(out["HSSBrTqC"][k] - abs(log["brake_torque_nm"][k]) / 1000.0) /
                max(1e-3, abs(out["HSSBrTqC"][k])) for k in range(n))
    check(brake < 1e-6, f"{name}: HSSBrTqC is the module's brake torque on every row (worst relative {brake:.1e})")
    u = [s * RPM for s in out["GenSpeed"]]
    at = lambda j: u[max(j, 0)]
    rebuilt = [u[0]] + [3 * at(k - 1) - 3 * at(k - 2) + at(k - 3) for k in range(1, n)]
    speed = max(abs(rebuilt[k] - log["generator_speed_rad_s"][k]) for k in range(n))
    check(speed < 1e-4, f"{name}: record 20 is GenSpeed extrapolated from the three steps before (worst {speed:.1e} rad/s)")


def startup(work):
    d = work / "startup"
    out, _ = read_out(d / "straight.out")
    log = read_csv(d / "straight.csv")
    applied_as_written("startup", out, log)
    g, sync, rated_slip, rated_torque = ratings(d)
    speed = log["generator_speed_rad_s"]
    on = next(k for k, s in enumerate(log["generator"]) if s == 1)
    first_above = next(k for k, w in enumerate(speed) if w / RPM > 1150.0)
    check(on == first_above, f"startup: switched on at the first call above 1150 rpm (t = {log['time_s'][on]:.4f} s)")
    cut = next(k for k, c in enumerate(log["connected"]) if c == 1)
    check(speed[cut] >= sync > speed[cut - 1] and 2.5 < log["time_s"][cut] < 3.3,
          f"startup: cut in at the first call at synchronous speed, t = {log['time_s'][cut]:.4f} s")
    window = [k for k, s in enumerate(log["soft_start"]) if s == 1]
    check(window[0] == cut and abs(len(window) * DT - g["softstart_time_s"]) < 1e-9,
          f"startup: soft-start window of {len(window) * DT:.4f} s from the cut-in")
    check(all(out["GenTq"][k] == 0.0 for k in range(cut)), "startup: no generator torque before the cut-in")
    last = range(len(out["Time"]) - int(5.0 / DT), len(out["Time"]))
    slip = (mean([out["GenSpeed"][k] for k in last]) * RPM - sync) / sync
    aero = mean([out["RtFldMxh"][k] for k in last]) / g["gearbox_ratio"]
    implied = aero / rated_torque * rated_slip
    check(abs(slip - implied) < 0.02 * implied,
          f"startup: settled at {slip * 100:.4f} % slip; the aerodynamic torque implies {implied * 100:.4f} %")
    ripple = max(out["GenSpeed"][k] for k in last) - min(out["GenSpeed"][k] for k in last)
    check(ripple < 1.0, f"startup: settled, generator speed within {ripple:.3f} rpm over the last 5 s")
    torque = mean([out["GenTq"][k] for k in last]) * 1000.0
    check(abs(torque - aero) < 0.01 * aero, f"startup: generator torque {torque:.0f} N m balances the rotor's {aero:.0f} N m")


def restart(work):
    d = work / "startup"
    _, straight = read_out(d / "straight.out")
    _, appended = read_out(d / "startup.out")
    rest = len(straight) - 641
    check(len(appended) == len(straight) + rest and appended[-rest:] == straight[-rest:],
          f"restart: the {rest} rows after the checkpoint at step 640 equal the straight run's, digit for digit")


def emergency_stop(work):
    d = work / "emergency_stop"
    out, _ = read_out(d / "emergency_stop.out")
    log = read_csv(d / "emergency_stop.csv")
    applied_as_written("emergency_stop", out, log)
    g, sync, rated_slip, rated_torque = ratings(d)
    stop = round(10.0 / DT)
    check(log["connected"][0] == 1 and out["GenTq"][stop - 1] > 0 and all(t == 0.0 for t in out["GenTq"][stop:]),
          "emergency_stop: cut in from the first call, no generator torque from 10 s on")
    full = g["brake_torque_pu"] * rated_torque / 1000.0
    at_11 = out["HSSBrTqC"][round(11.0 / DT)]
    check(out["HSSBrTqC"][stop - 1] == 0.0 and abs(at_11 - full) < 0.01 * full,
          f"emergency_stop: brake from 10 s, {at_11:.2f} kN m at 11 s of its full {full:.2f}")
    stopped = next(k for k in range(stop, len(out["Time"])) if abs(out["RotSpeed"][k]) < 0.1)
    check(out["Time"][stopped] < 18.0, f"emergency_stop: rotor below 0.1 rpm at {out['Time'][stopped]:.2f} s")
    last = range(len(out["Time"]) - int(5.0 / DT), len(out["Time"]))
    creep = mean([out["RotSpeed"][k] for k in last]) * RPM
    aero = mean([out["RtFldMxh"][k] for k in last]) / g["gearbox_ratio"]
    implied = aero / (g["brake_torque_pu"] * rated_torque) * g["brake_low_speed_rad_s"]
    check(abs(creep - implied) < 0.03 * implied,
          f"emergency_stop: creeps at {creep:.3e} rad/s on the brake's low-speed branch; the aerodynamic torque implies {implied:.3e}")


def rated_wind(work):
    """The start-up in 11 m/s: the aerodynamic torque exceeds the soft-start
    limit, the rotor runs away inside the window, the slip passes pull-out and
    the model's losses exceed the shaft power. The module must say so."""
    d = work / "rated_wind"
    log_lines = (d / "rated_wind.SrvD.generator.log").read_text().splitlines()
    notes = [line for line in log_lines if line.startswith("generator: ")]
    leaves = [line for line in notes if "leaves the operating range" in line]
    back = [line for line in notes if "back in the operating range" in line]
    totals = [line for line in notes if "outside the operating range in" in line]
    check(any("pullout_slip" in line for line in leaves) and len(back) >= 1 and notes.index(leaves[0]) < notes.index(back[0]),
          f"rated_wind: the log warns when the run leaves the range ({len(leaves)} times) and when it comes back")
    stderr = (d / "last-stderr.txt").read_text()
    check(all(line in stderr for line in leaves + back + totals), "rated_wind: every range warning also on standard error")
    csv_rows = read_csv(d / "rated_wind.csv")
    generating = [p for p, m, w, c in zip(csv_rows["electrical_power_w"], csv_rows["generator_torque_nm"],
                                          csv_rows["generator_speed_rad_s"], csv_rows["connected"])
                  if c == 1 and m * w > 0.0]
    lowest = min(generating)
    check(len(totals) == 1 and notes[-1] == totals[0] and "power_sign" in totals[0] and "pullout_slip" in totals[0],
          "rated_wind: the totals at the last call name both rules broken")
    reported = float(totals[0].split("lowest electrical power while generating ")[1].split(" W")[0]) if totals else 0.0
    check(lowest < -1.0e6 and abs(reported - lowest) <= 1e-3 * abs(lowest),
          f"rated_wind: lowest electrical power while generating {reported:.4g} W, the CSV's {lowest:.4g} W")


work = Path(sys.argv[1])
startup(work)
restart(work)
emergency_stop(work)
rated_wind(work)
if failures:
    print(f"check-openfast: {len(failures)} checks failed", file=sys.stderr)
    sys.exit(1)
print("check-openfast: all checks passed")
