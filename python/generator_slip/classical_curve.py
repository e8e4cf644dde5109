"""The classical torque-slip curve of an induction machine (Kloss's formula), drawn beside the model's slip line.

    T(s) = 2 T_k / (s / s_k + s_k / s)

with T_k the pull-out torque and s_k chosen so that the curve passes through
the slip line's rated point: with p = T_k / T_rated,
s_k = s_rated (p + sqrt(p**2 - 1)), the root that puts the rated point on the
stable branch. genhost curve computes the same columns with the same
arithmetic; a test holds the two equal.
"""
from __future__ import annotations

import math
from typing import Optional

import numpy as np

# Beyond this relative difference between the slip line and the classical
# curve the picture marks the slip: the line no longer stands for a machine.
CLASSICAL_CURVE_TOLERANCE = 0.05


def classical_curve_through(rated_slip: float, rated_torque_nm: float, pullout_torque_pu: float) -> Optional[tuple]:
    """(pull-out torque, pull-out slip), or None when p < 1 or a rating is not a positive finite number."""
    p = pullout_torque_pu
    finite_positive = all(math.isfinite(x) and x > 0.0 for x in (rated_slip, rated_torque_nm))
    if not (math.isfinite(p) and p >= 1.0) or not finite_positive:
        return None
    return p * rated_torque_nm, rated_slip * (p + math.sqrt(p * p - 1.0))


def classical_torque_nm(curve: tuple, slip: float) -> float:
    """The torque at ``slip``, of the slip's sign (zero at zero slip)."""
    pullout_torque, pullout_slip = curve
    if slip == 0.0:
        return 0.0
    return 2.0 * pullout_torque / (slip / pullout_slip + pullout_slip / slip)


def relative_difference(line_torque_nm: float, classical_torque: float) -> float:
    """(line - classical) / classical; NaN where the classical torque is zero."""
    if classical_torque == 0.0:
        return math.nan
    return (line_torque_nm - classical_torque) / classical_torque


def parted_runs(speed_rpm: np.ndarray, difference: np.ndarray) -> list:
    """(first, last) speed of each run of points where the two curves differ by more than the tolerance."""
    apart = np.abs(np.nan_to_num(np.asarray(difference, dtype=float))) > CLASSICAL_CURVE_TOLERANCE
    edges = np.flatnonzero(np.diff(np.concatenate(([False], apart, [False])).astype(int)))
    return [(float(speed_rpm[a]), float(speed_rpm[b - 1])) for a, b in zip(edges[0::2], edges[1::2])]
