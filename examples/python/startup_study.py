"""Two generators in one process: the same start-up with two soft-start torques.

    .venv/bin/python examples/python/startup_study.py [OUT.png]

A rigid drivetrain (rotor and generator as one inertia on the low-speed
shaft) is driven by a constant aerodynamic torque from 10 rpm. The generator
is switched on at 1400 rpm and cuts in at synchronous speed. With a
soft-start limit of 0.25 per unit the rotor keeps accelerating through the
window and is pulled back hard when the window closes; with 0.5 per unit the
slip line takes over inside the window. Each study has its own Generator, so
each holds its own private copy of the module; both are stepped in one loop.
"""
import os
import sys
from pathlib import Path

import numpy as np
from matplotlib.figure import Figure

from generator_slip import Generator, load_parameters
from generator_slip.units import RAD_S_PER_RPM, rpm_from_rad_s

TOP = Path(__file__).resolve().parents[2]
ROTOR_INERTIA_KGM2 = 3.5e6
GENERATOR_INERTIA_KGM2 = 60.0      # generator side
AERO_TORQUE_NM = 4.0e5             # on the low-speed shaft
START_RPM = 10.0                   # low-speed shaft
SWITCH_ON_GENERATOR_RPM = 1400.0
STEP_S, END_S = 1e-3, 20.0


def simulate(generators: dict, ratio: float) -> dict:
    """Heun's method (library calls at t and t + h), all generators in one loop; switches hold within a step."""
    inertia = ROTOR_INERTIA_KGM2 + GENERATOR_INERTIA_KGM2 * ratio ** 2
    steps = int(round(END_S / STEP_S))
    speed = {name: START_RPM * RAD_S_PER_RPM for name in generators}
    switched_on = {name: False for name in generators}
    rows = {name: [] for name in generators}
    for n in range(steps + 1):
        t, t_end = n * STEP_S, (n + 1) * STEP_S          # t = start + n * h
        for name, generator in generators.items():
            w = speed[name]
            if not switched_on[name] and rpm_from_rad_s(w * ratio) >= SWITCH_ON_GENERATOR_RPM:
                switched_on[name] = True
            torque, power = generator.step(t, w, generator_on=switched_on[name], brake_on=False)
            rows[name].append((t, w, torque, power))
            if n == steps:
                continue
            slope = (AERO_TORQUE_NM + torque) / inertia
            torque_end, _ = generator.step(t_end, w + STEP_S * slope, generator_on=switched_on[name], brake_on=False)
            speed[name] = w + 0.5 * STEP_S * (slope + (AERO_TORQUE_NM + torque_end) / inertia)
    names = ("time_s", "shaft_speed_rad_s", "torque_nm", "power_kw")
    return {name: dict(zip(names, np.array(table).T)) for name, table in rows.items()}


def main() -> int:
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else TOP / "out" / "python-startup-study.png"
    base = load_parameters(TOP / "examples" / "params.toml")
    studies = {f"soft start {pu} pu": dict(base, softstart_torque_pu=pu) for pu in (0.25, 0.5)}
    generators = {name: Generator(parameters) for name, parameters in studies.items()}
    try:
        results = simulate(generators, base["gearbox_ratio"])
        for name, generator in generators.items():
            print(f"{name}: peak torque {results[name]['torque_nm'].min() / 1e3:.1f} kN m, "
                  f"final power {results[name]['power_kw'][-1]:.1f} kW, "
                  f"{generator.softstart_line_count} soft-start lines "
                  f"(rated torque {generator.rated_torque_nm:.2f} N m, generator side)")
    finally:
        for generator in generators.values():
            generator.close()

    figure = draw(results, base)
    target.parent.mkdir(parents=True, exist_ok=True)
    partial = target.with_name(target.name + ".partial")
    figure.savefig(partial, format="png")   # renamed only once complete
    os.replace(partial, target)
    print(f"wrote {target}")
    return 0


def draw(results: dict, base: dict) -> Figure:
    """Generator speed and torque of each study against time, legends beside the panels."""
    figure = Figure(figsize=(11, 8), layout="constrained")
    speed_axis, torque_axis = figure.subplots(2, 1, sharex=True)
    # The two runs are one trace until the cut-in: the second is dashed so that both stay visible.
    for (name, run), style in zip(results.items(), ("-", "--")):
        speed_axis.plot(run["time_s"], rpm_from_rad_s(run["shaft_speed_rad_s"] * base["gearbox_ratio"]),
                        ls=style, label=name)
        torque_axis.plot(run["time_s"], run["torque_nm"] / 1e3, ls=style, label=name)
    speed_axis.axhline(base["synchronous_speed_rpm"], color="grey", ls=":", label="synchronous speed")
    speed_axis.set_ylabel("generator speed [rpm]")
    torque_axis.axhline(-AERO_TORQUE_NM / 1e3, color="grey", ls="--", label="aerodynamic torque (reversed)")
    torque_axis.set_ylabel("generator torque on low-speed shaft [kN m]")
    torque_axis.set_xlabel("time [s]")
    for axis in (speed_axis, torque_axis):
        axis.grid(True)
        # Beside the panel, not on it: the traces fill the whole width.
        axis.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), borderaxespad=0.0, fontsize="small")
    figure.suptitle("Start-up with two soft-start torques, two generators in one process")
    return figure


if __name__ == "__main__":
    sys.exit(main())
