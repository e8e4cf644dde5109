"""The figures of genhost's run summary (``--summary-json``) that a study's
result table may carry, and how each is read from the summary."""
from __future__ import annotations

from typing import Any

# Name in the study and the table -> what it is, with its unit.
METRICS: dict[str, str] = {
    "peak_shaft_torque_nm": "peak shaft torque, N m (low-speed shaft)",
    "peak_shaft_torque_time_s": "time of the peak shaft torque, s",
    "peak_electrical_power_kw": "peak electrical power, kW",
    "final_electrical_power_kw": "final electrical power, kW",
    "electrical_energy_kwh": "electrical energy over the run, kWh",
    "settle_time_s": "time from the last cut-in until the speed settled, s",
    "final_slip": "final slip",
    "rated_slip": "rated slip",
    "peak_brake_torque_nm": "peak brake torque, N m (low-speed shaft)",
    "final_rotor_speed_rad_s": "final rotor speed, rad/s",
    "final_generator_speed_rpm": "final generator speed, rpm",
    "lowest_rotor_speed_rad_s": "lowest rotor speed, rad/s",
    "at_rest_time_s": "time the rotor came to rest, s",
    "softstart_lines": "soft-start lines the library wrote",
    "energy_balance.relative": "energy balance residual, relative to the largest term",
}

# How the pictures show a metric: (label with the unit shown, factor from
# the table's unit). The table keeps SI and kW as genhost gives them; a
# picture of a 2 MW machine reads better in kN m and MW.
DISPLAY: dict[str, tuple[str, float]] = {
    "peak_shaft_torque_nm": ("peak shaft torque, kN m (low-speed shaft)", 1e-3),
    "peak_electrical_power_kw": ("peak electrical power, MW", 1e-3),
    "final_electrical_power_kw": ("final electrical power, MW", 1e-3),
    "electrical_energy_kwh": ("electrical energy over the run, MWh", 1e-3),
    "peak_brake_torque_nm": ("peak brake torque, kN m (low-speed shaft)", 1e-3),
}


def display(name: str) -> tuple[str, float]:
    """(label, factor) of a metric in the pictures."""
    return DISPLAY.get(name, (METRICS.get(name, name), 1.0))


DEFAULT_METRICS = (
    "peak_shaft_torque_nm",
    "peak_electrical_power_kw",
    "final_electrical_power_kw",
    "electrical_energy_kwh",
    "settle_time_s",
    "final_slip",
    "peak_brake_torque_nm",
)


def metric_value(summary: dict, name: str) -> Any:
    """The figure from the summary; None where the summary has none (a
    non-finite number is written there as null)."""
    node: Any = summary
    for part in name.split("."):
        if not isinstance(node, dict) or part not in node:
            return None
        node = node[part]
    return node
