"""matplotlib pictures for notebooks: a simulation's three panels, as genhost draws them, and the steady curve.

Needs matplotlib (the ``plots`` extra). Nothing here calls ``show``; the
functions return a Figure to display or ``savefig``.
"""
from __future__ import annotations

from typing import Any, Optional

import numpy as np

from .errors import OptionalDependencyError
from .units import rpm_from_rad_s

GENERATOR_ON_COLOUR = "#7fc97f"
SOFTSTART_COLOUR = "#fdae61"
BRAKE_COLOUR = "#e7298a"


def _pyplot():
    # A bare Figure needs no GUI backend: it saves to PNG anywhere and shows
    # itself in a notebook.
    try:
        from matplotlib.figure import Figure
    except ImportError:
        raise OptionalDependencyError("the pictures need matplotlib: pip install 'generator_slip[plots]' "
                                      "or apt-get install python3-matplotlib") from None
    return Figure


def _column(data: Any, name: str) -> np.ndarray:
    return np.asarray(data[name], dtype=float)


def _intervals(time: np.ndarray, flag: np.ndarray):
    """(start, end) times of each run of rows where the flag is set; a run ends at the next row's time."""
    on = flag != 0
    edges = np.flatnonzero(np.diff(np.concatenate(([False], on, [False])).astype(int)))
    for start, stop in zip(edges[0::2], edges[1::2]):
        yield time[start], time[min(stop, len(time) - 1)]


def plot_simulation(data: Any, *, synchronous_speed_rpm: Optional[float] = None, gearbox_ratio: Optional[float] = None,
                    title: str = "", figure=None):
    """Speeds, torques and power against time from genhost's CSV columns (a DataFrame or a dict of arrays).

    Shades the generator-on (green), soft-start (orange) and brake (pink)
    intervals on every panel, and names in the legend only those that
    occur; ``synchronous_speed_rpm`` draws the synchronous speed on the
    speed panel. The rotor's speed is a wide pale band under the generator's
    line, on a right axis of its own; with ``gearbox_ratio`` that axis is
    the left one divided by the ratio, so the band lies under the line
    wherever the shaft does not twist.
    """
    Figure = _pyplot()
    fig = figure if figure is not None else Figure(figsize=(12, 10), layout="constrained")
    axes = fig.subplots(3, 1, sharex=True)
    time = _column(data, "time_s")
    shadings = []
    for flag, colour, alpha, label in (("generator_switch", GENERATOR_ON_COLOUR, 0.25, "generator on"),
                                       ("softstart_window", SOFTSTART_COLOUR, 0.45, "soft-start window"),
                                       ("brake_switch", BRAKE_COLOUR, 0.30, "brake on")):
        intervals = list(_intervals(time, _column(data, flag)))
        if intervals:
            shadings.append(_shading_handle(colour, alpha, label))
        for axis in axes:
            for start, end in intervals:
                axis.axvspan(start, end, color=colour, alpha=alpha, linewidth=0)
    for axis in axes:
        axis.grid(True)
    speed, torque, power = axes
    rotor = speed.twinx()
    # Under the generator's line, not over it: the host axis is drawn above
    # its twin with a see-through background.
    rotor.set_zorder(speed.get_zorder() - 1)
    speed.patch.set_visible(False)
    rotor.plot(time, rpm_from_rad_s(_column(data, "rotor_speed_rad_s")), color="#33a02c", lw=7, alpha=0.35,
               solid_capstyle="butt", label="rotor (right axis)")
    speed.plot(time, _column(data, "generator_speed_rpm"), color="#1f78b4", lw=1.5, label="generator")
    rotor.set_ylabel("rotor speed [rpm]")
    if synchronous_speed_rpm is not None:
        speed.axhline(synchronous_speed_rpm, color="#555555", ls=":", label="synchronous")
    speed.set_ylabel("generator speed [rpm]")
    if gearbox_ratio is not None:
        low, high = speed.get_ylim()
        rotor.set_ylim(low / gearbox_ratio, high / gearbox_ratio)
    handles = speed.get_legend_handles_labels()[0] + rotor.get_legend_handles_labels()[0]
    _legend_above(speed, handles + shadings)
    torque.plot(time, _column(data, "aero_torque_nm") / 1000.0, color="#6a3d9a", lw=2, label="aerodynamic")
    torque.plot(time, _column(data, "generator_brake_torque_nm") / 1000.0, color="#e31a1c", lw=2,
                label="generator and brake")
    torque.set_ylabel("torque on low-speed shaft [kN m]")
    _legend_above(torque, torque.get_legend_handles_labels()[0])
    power.plot(time, _column(data, "electrical_power_kw"), color="#ff7f00", lw=2, label="electrical power")
    power.set_ylabel("electrical power [kW]")
    power.set_xlabel("time [s]")
    _legend_above(power, power.get_legend_handles_labels()[0])
    if title:
        fig.suptitle(title)
    return fig


def _legend_above(axis, handles) -> None:
    # In one row above the panel: the traces span the whole width and height.
    axis.legend(handles=handles, loc="lower left", bbox_to_anchor=(0.0, 1.01), borderaxespad=0.0,
                ncol=len(handles), fontsize="small", frameon=False)


def _shading_handle(colour: str, alpha: float, label: str):
    from matplotlib.patches import Patch
    return Patch(color=colour, alpha=min(1.0, alpha + 0.1), label=label)


def plot_steady_curve(curve, *, title: str = "", figure=None, synchronous_shaft_speed_rad_s: Optional[float] = None):
    """A :class:`~generator_slip.SteadyCurve` in genhost curve's picture style.

    The model's torque and the classical (Kloss) curve through the same
    rated point (generator side, kN m, positive generating) and the
    electrical power (right axis) against generator speed; the curve's
    synchronous, rated and pull-out speeds marked above the plot; the speeds
    where the two torques differ by more than 5 % hatched. The keyword
    ``synchronous_shaft_speed_rad_s`` is accepted and ignored: the curve
    carries its own marks.
    """
    from matplotlib.patches import Patch

    from .classical_curve import parted_runs
    Figure = _pyplot()
    fig = figure if figure is not None else Figure(figsize=(11, 8))
    torque = fig.subplots(1, 1)
    rpm = np.asarray(curve.generator_speed_rpm, dtype=float)
    torque.plot(rpm, np.asarray(curve.generator_torque_nm, dtype=float) / 1000.0, color="#e31a1c", lw=2,
                label="torque, slip line (model)")
    kloss = np.asarray(curve.kloss_torque_nm, dtype=float)
    if np.isfinite(kloss).any():
        torque.plot(rpm, kloss / 1000.0, color="#000000", lw=2, ls="--", label="torque, Kloss through rated and pull-out")
    torque.set_xlabel("generator speed [rpm]")
    torque.set_ylabel("generator torque [kN m], positive generating")
    torque.grid(True, ls=":")
    power = torque.twinx()
    power.plot(rpm, np.asarray(curve.electrical_power_kw, dtype=float), color="#1f78b4", lw=2,
               label="electrical power (right axis)")
    power.set_ylabel("electrical power [kW]")
    # Both axes symmetric about zero, torque with more headroom than power,
    # so that the two lines cross at synchronous speed and do not lie on
    # each other elsewhere (as gnuplot's ranges draw them for genhost).
    torque_reach = np.nanmax(np.abs(np.concatenate((np.asarray(curve.generator_torque_nm, dtype=float), kloss)))) / 1000.0
    power_reach = np.nanmax(np.abs(np.asarray(curve.electrical_power_kw, dtype=float)))
    if np.isfinite(torque_reach) and torque_reach > 0:
        torque.set_ylim(-1.3 * torque_reach, 1.3 * torque_reach)
    if np.isfinite(power_reach) and power_reach > 0:
        power.set_ylim(-1.05 * power_reach, 1.05 * power_reach)
    handles = torque.get_legend_handles_labels()[0] + power.get_legend_handles_labels()[0]
    runs = parted_runs(rpm, curve.kloss_difference)
    for first, last in runs:
        torque.axvspan(first, last, facecolor="none", edgecolor="#bbbbbb", hatch="///", linewidth=0, zorder=0)
    if runs:
        handles.append(Patch(facecolor="none", edgecolor="#bbbbbb", hatch="///",
                             label="slip line and Kloss more than 5 % apart"))
    for label, at in curve.marks.items():
        torque.axvline(at, color="#555555", ls="--", lw=1)
        torque.annotate(label, (at, 1.0), xycoords=("data", "axes fraction"), xytext=(0, 4),
                        textcoords="offset points", rotation=90, ha="center", va="bottom", color="#333333")
    torque.legend(handles=handles, loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=2, frameon=False)
    fig.suptitle(f"{title}: steady state, lag settled" if title else "steady state, lag settled")
    fig.subplots_adjust(top=0.78, bottom=0.17)
    return fig
