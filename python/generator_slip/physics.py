"""Rated torque, rated slip, synchronous speed and the steady curve, read from the module itself.

Nothing here re-derives the module's formulas. Each figure is obtained by
calling a private copy of the module with the user's parameters (some of
them changed to make the figure visible) and reading what it returns:

- rated torque: with the soft-start limit at 1 per unit, the soft-start line
  prints the limit, i.e. the latched rated torque, to ten significant digits,
  which is more than a 32-bit float needs to be read back exactly;
- synchronous speed: the module cuts in exactly when the speed it computes
  with is at or above its synchronous speed; bisection over the 32-bit speeds
  finds the lowest one that cuts in (gearbox ratio 1, so the channel value is
  the speed the module compares);
- rated slip: at twice the synchronous speed the slip is exactly 1, so the
  unlimited torque is the slip line's slope, rated torque / rated slip, as the
  module rounds it; the rated slip is rated torque over that slope (to within
  one part in 2**24, the slope's rounding).
"""
from __future__ import annotations

import math
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional, Sequence

import numpy as np

from .errors import OptionalDependencyError, ParameterError
from .library_file import PathLike, resolve_library
from .parameters import ParametersLike, checked_parameters
from .classical_curve import classical_curve_through, classical_torque_nm, relative_difference
from .softstart_line import printed_float32
from .units import RAD_S_PER_RPM

# The probes run at one time that is a recognised step (after 0), well inside
# a 1 s soft-start window opened at that same time.
_PROBE_TIME_S = 1.0
_FLOAT32_MAX = float(np.finfo(np.float32).max)


@dataclass(frozen=True)
class Ratings:
    """The module's rated torque (N·m, generator side), rated slip and synchronous speed (rad/s, generator side)."""

    rated_torque_nm: float
    rated_slip: float
    synchronous_speed_rad_s: float


def _probe_generator(parameters: dict, library: Path, **overrides):
    from .generator import Generator
    probe = dict(parameters)
    probe.update(overrides)
    return Generator(probe, library)


def _float32_from_bits(bits: int) -> float:
    return float(np.array([bits], dtype=np.uint32).view(np.float32)[0])


def _probe_torque_and_synchronous_speed(parameters: dict, library: Path) -> tuple:
    with _probe_generator(parameters, library, softstart_time_s=1.0, softstart_torque_pu=1.0,
                          gearbox_ratio=1.0, brake_lag_s=1.0) as probe:
        t = _PROBE_TIME_S
        _, _, written = probe._call(t, _FLOAT32_MAX, 1.0, 0.0)
        if written == 0:
            raise ParameterError("the module does not cut in even at the highest speed: "
                             "the synchronous speed is not a positive finite number")
        rated_torque = printed_float32(probe.softstart_lines[-1])

        def cuts_in(speed: float) -> bool:
            probe._call(t, speed, 0.0, 0.0)          # switched off: no longer cut in
            return probe._call(t, speed, 1.0, 0.0)[2] > 0  # a line: it cut in at this speed

        if cuts_in(0.0):
            raise ParameterError("the module cuts in at standstill: the synchronous speed is not positive")
        low, high = 0, int(np.array([_FLOAT32_MAX], dtype=np.float32).view(np.uint32)[0])
        # Positive 32-bit floats order like their bit patterns.
        while high - low > 1:
            middle = (low + high) // 2
            if cuts_in(_float32_from_bits(middle)):
                high = middle
            else:
                low = middle
        return rated_torque, _float32_from_bits(high)


def _probe_slip_line_slope(parameters: dict, library: Path, synchronous_speed: float) -> float:
    with _probe_generator(parameters, library, softstart_time_s=0.0, pullout_torque_pu=_FLOAT32_MAX,
                          gearbox_ratio=1.0, brake_lag_s=1.0) as probe:
        # First call: the torque lag passes its input through; brake off and
        # at rest, so channel 1 is minus the generator torque.
        torque, _, _ = probe._call(_PROBE_TIME_S, 2.0 * synchronous_speed, 1.0, 0.0)
        return -float(torque)


def probe_ratings(parameters: ParametersLike, library: Optional[PathLike] = None) -> Ratings:
    """Rated torque, rated slip and synchronous speed as the module latches them for ``parameters``."""
    values = checked_parameters(parameters)
    path = resolve_library(library)
    rated_torque, synchronous = _probe_torque_and_synchronous_speed(values, path)
    slope = _probe_slip_line_slope(values, path, synchronous)
    with np.errstate(divide="ignore", invalid="ignore"):
        slip = float(np.float64(rated_torque) / np.float64(slope))  # a zero rated power gives NaN, not an exception
    return Ratings(rated_torque, slip, synchronous)


def rated_torque_nm(parameters: ParametersLike, library: Optional[PathLike] = None) -> float:
    """Rated torque on the generator side, N·m, as the module latches it."""
    return probe_ratings(parameters, library).rated_torque_nm


def rated_slip(parameters: ParametersLike, library: Optional[PathLike] = None) -> float:
    """Rated slip, as the module's slip line has it."""
    return probe_ratings(parameters, library).rated_slip


def synchronous_speed_rad_s(parameters: ParametersLike, library: Optional[PathLike] = None) -> float:
    """Synchronous speed on the generator side, rad/s: the lowest speed at which the module cuts in."""
    return probe_ratings(parameters, library).synchronous_speed_rad_s


# The steady curve's columns, the same as genhost curve's CSV (docs/genhost.md):
# speeds and slips on a grid in rpm, torques positive while generating except
# output 1 as the module gives it.
STEADY_CURVE_COLUMNS = ("generator_speed_rpm", "slip", "generator_torque_nm", "shaft_torque_nm", "electrical_power_kw",
                        "kloss_torque_nm", "kloss_difference", "settled")


@dataclass
class SteadyCurve:
    """Settled outputs of a cut-in generator outside its soft-start window, point by point.

    ``generator_speed_rpm`` and ``slip`` ((n - n_sync) / n_sync, positive
    generating); ``generator_torque_nm``: generator side, positive while
    generating; ``shaft_torque_nm``: output channel 1 (low-speed shaft,
    negative while generating); ``electrical_power_kw``: output channel 2;
    ``kloss_torque_nm``: the classical curve through the same rated point and
    pull-out torque (generator side, NaN without one); ``kloss_difference``:
    (generator torque - Kloss) / Kloss; ``settled``: the outputs repeated
    exactly before the time limit ran out. ``shaft_speed_rad_s`` is the speed
    the module was given.
    """

    generator_speed_rpm: np.ndarray
    slip: np.ndarray
    generator_torque_nm: np.ndarray
    shaft_torque_nm: np.ndarray
    electrical_power_kw: np.ndarray
    kloss_torque_nm: np.ndarray
    kloss_difference: np.ndarray
    settled: np.ndarray
    shaft_speed_rad_s: np.ndarray
    marks: dict = field(default_factory=dict)  # generator rpm by label: synchronous, rated, pull-out

    @property
    def torque_nm(self) -> np.ndarray:
        """Output channel 1, as ``shaft_torque_nm``."""
        return self.shaft_torque_nm

    @property
    def power_kw(self) -> np.ndarray:
        """Output channel 2, as ``electrical_power_kw``."""
        return self.electrical_power_kw

    def to_frame(self):
        """The columns of genhost curve's CSV, in its order."""
        try:
            import pandas
        except ImportError:
            raise OptionalDependencyError("SteadyCurve.to_frame needs pandas") from None
        return pandas.DataFrame({name: getattr(self, name) for name in STEADY_CURVE_COLUMNS})


def _float32(value) -> float:
    # A parameter as the module's channel carries it.
    return float(np.float32(value))


def _default_curve_rpm(values: dict, points: int) -> np.ndarray:
    # genhost curve's grid, in its arithmetic: even in rpm from the rpm values.
    sync_rpm = _float32(values["synchronous_speed_rpm"])
    rated_span_rpm = _float32(values["rated_speed_rpm"]) - sync_rpm
    reach = 1.5 * max(1.0, max(_float32(values["pullout_torque_pu"]), _float32(values["softstart_torque_pu"]))) * rated_span_rpm
    lowest, highest = sync_rpm - reach, sync_rpm + reach
    return np.array([lowest + (highest - lowest) * i / (points - 1) for i in range(points)], dtype=np.float64)


def default_curve_speeds(parameters: ParametersLike, library: Optional[PathLike] = None,
                         points: int = 241) -> np.ndarray:
    """Low-speed shaft speeds (rad/s) from 1.5 times the pull-out slip below synchronous speed to 1.5 times above it.

    The grid is genhost curve's: even in generator rpm.
    """
    values = checked_parameters(parameters)
    ratio = _float32(values["gearbox_ratio"])
    return _default_curve_rpm(values, points) * RAD_S_PER_RPM / ratio


def steady_curve(parameters: ParametersLike, shaft_speed_rad_s: Optional[Sequence[float]] = None, *,
                 points: int = 241, library: Optional[PathLike] = None) -> SteadyCurve:
    """Steady-state torque and power against speed, through one private module copy, as genhost curve computes it.

    The copy is cut in well above synchronous speed, its time moved past the
    soft-start window, and each speed (rad/s of the low-speed shaft, in the
    order given; by default genhost curve's grid in rpm) held at steps of
    twice the torque lag's time constant, on which the trapezoidal lag
    reaches a constant input exactly in two steps, until both outputs repeat.
    """
    from .generator import Generator
    values = checked_parameters(parameters)
    path = resolve_library(library)
    ratio = _float32(values["gearbox_ratio"])
    if shaft_speed_rad_s is None:
        rpm = _default_curve_rpm(values, points)
        speeds = rpm * RAD_S_PER_RPM / ratio  # as genhost forms them: rad/s, then the low-speed shaft
    else:
        speeds = np.asarray(shaft_speed_rad_s, dtype=np.float64)
        rpm = speeds * ratio / RAD_S_PER_RPM
    ratings = probe_ratings(values, path)
    tau = _float32(values["torque_lag_s"])
    step = 2.0 * tau if tau > 0 else 1.0
    limit = max(20, int(math.ceil(40.0 * tau / step)))
    torque = np.empty(speeds.shape[0], dtype=np.float32)
    power = np.empty(speeds.shape[0], dtype=np.float32)
    settled = np.zeros(speeds.shape[0], dtype=bool)
    with Generator(values, path) as generator:
        generator._call(0.0, 2.0 * ratings.synchronous_speed_rad_s / ratio, 1.0, 0.0, count_bytes=False)
        # Time as n * step, moved past the window opened at 0.
        n = max(1, int(math.ceil(max(_float32(values["softstart_time_s"]), 0.0) / step)) + 1)
        for k, speed in enumerate(speeds.tolist()):
            previous = None
            for _ in range(limit):
                now = generator._call(n * step, speed, 1.0, 0.0, count_bytes=False)[:2]
                n += 1
                if previous is not None and _same_bits(now, previous):
                    settled[k] = True
                    break
                previous = now
            torque[k], power[k] = now
    sync_rpm = _float32(values["synchronous_speed_rpm"])
    slip = (rpm - sync_rpm) / sync_rpm
    # + 0: a zero torque is 0, not -0.
    generator_torque = (-torque.astype(np.float64) / ratio).astype(np.float32) + np.float32(0.0)
    kloss, difference = _classical_columns(values, ratings, slip, generator_torque)
    return SteadyCurve(rpm, slip, generator_torque, torque, power, kloss, difference, settled, speeds,
                       _curve_marks(values, ratings))


def _curve_marks(values: dict, ratings: Ratings) -> dict:
    sync_rpm = ratings.synchronous_speed_rad_s / RAD_S_PER_RPM
    pullout_slip = _float32(values["pullout_torque_pu"]) * ratings.rated_slip
    return {"synchronous": sync_rpm, "rated": sync_rpm * (1.0 + ratings.rated_slip),
            "pull-out": sync_rpm * (1.0 + pullout_slip), "pull-out (motoring)": sync_rpm * (1.0 - pullout_slip)}


def _classical_columns(values: dict, ratings: Ratings, slip: np.ndarray, generator_torque: np.ndarray) -> tuple:
    sync_rpm = _float32(values["synchronous_speed_rpm"])
    # The rated point as the slip column states it, from the rpm values.
    rated_slip = (_float32(values["rated_speed_rpm"]) - sync_rpm) / sync_rpm
    curve = classical_curve_through(rated_slip, float(ratings.rated_torque_nm), _float32(values["pullout_torque_pu"]))
    kloss = np.full(slip.shape[0], np.nan)
    difference = np.full(slip.shape[0], np.nan)
    if curve is not None:
        for k, (s, t) in enumerate(zip(slip.tolist(), generator_torque.tolist())):
            kloss[k] = classical_torque_nm(curve, s)
            difference[k] = relative_difference(t, kloss[k])
    # The classical curve is a reference drawn beside the model: a float's
    # digits are all it can claim.
    return kloss.astype(np.float32), difference.astype(np.float32)


def _same_bits(a: tuple, b: tuple) -> bool:
    return np.array(a, dtype=np.float32).tobytes() == np.array(b, dtype=np.float32).tobytes()
