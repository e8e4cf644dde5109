"""Rated torque, synchronous speed, rated slip and the steady curve, as the module has them."""
import decimal
import math

import numpy as np
import pytest

from generator_slip import (PARAMETER_CHANNELS, Generator, genhost, load_parameters, probe_ratings, steady_curve)
from generator_slip.softstart_line import PREFIX
from generator_slip.units import RAD_S_PER_RPM


def _parameters(sequence) -> dict:
    return {entry.key: sequence.first[entry.channel] for entry in PARAMETER_CHANNELS}


def _printed(value: float) -> str:
    # Ten significant digits of the exact value, halves away from zero, as the module prints.
    with decimal.localcontext(prec=10, rounding=decimal.ROUND_HALF_UP):
        rounded = +decimal.Decimal(value)
    return f"{float(rounded): .9E}"


def test_rated_torque_is_what_the_module_prints_its_limits_from(sequences, library):
    # Every recorded sequence with a finite soft-start line: the line shows the
    # soft-start limit per unit times the rated torque the module latched.
    checked = 0
    for sequence in sequences:
        lines = [w for c in sequence.calls for w in c.writes]
        if not lines or not all(math.isfinite(v) for v in sequence.first.values()) or b"Inf" in lines[0] or b"Nan" in lines[0]:
            continue
        rated = probe_ratings(_parameters(sequence), library).rated_torque_nm
        shown = lines[0].decode()[len(PREFIX):-2]
        assert _printed(sequence.first[10] * rated) == shown, sequence.name
        checked += 1
    assert checked > 0


def test_synchronous_speed_is_where_the_module_cuts_in(params_file, library):
    parameters = dict(load_parameters(params_file), gearbox_ratio=1.0, softstart_time_s=10.0)
    synchronous = probe_ratings(parameters, library).synchronous_speed_rad_s
    below = float(np.nextafter(np.float32(synchronous), np.float32(0)))
    with Generator(parameters, library) as generator:
        assert generator.step(0.01, below) == (0.0, 0.0)
        assert generator.softstart_line_count == 0
        generator.step(0.02, synchronous)
        assert generator.softstart_line_count == 1  # cut in: the window opened
    assert synchronous == pytest.approx(parameters["synchronous_speed_rpm"] * RAD_S_PER_RPM, rel=1e-7)


def test_rated_slip_gives_rated_torque_on_the_steady_curve(params_file, library):
    parameters = load_parameters(params_file)
    ratings = probe_ratings(parameters, library)
    ratio = parameters["gearbox_ratio"]
    at_rated = ratings.synchronous_speed_rad_s * (1.0 + ratings.rated_slip) / ratio
    curve = steady_curve(parameters, [at_rated], library=library)
    assert curve.settled.all()
    assert -float(curve.torque_nm[0]) == pytest.approx(ratings.rated_torque_nm * ratio, rel=2e-6)


def test_generator_properties_match_the_helpers(params_file, library):
    ratings = probe_ratings(params_file, library)
    with Generator(params_file, library) as generator:
        generator.step(0.01, 1.0)
        assert (generator.rated_torque_nm, generator.rated_slip, generator.synchronous_speed_rad_s) == \
            (ratings.rated_torque_nm, ratings.rated_slip, ratings.synchronous_speed_rad_s)
        assert generator.calls == 1  # the probes ran on copies of their own


@pytest.mark.parametrize("source", ["params.toml", "startup.toml", "given speeds"])
def test_steady_curve_gives_genhost_curves_numbers(top, library, genhost_program, source):
    # One definition of the steady curve: the same columns, bit for bit, from
    # a parameter file, a scenario, or speeds the caller gives.
    from generator_slip.physics import STEADY_CURVE_COLUMNS
    path = top / "examples" / ("params.toml" if source == "given speeds" else source)
    table = genhost.curve(path, library=library, genhost=genhost_program, points=61 if source == "given speeds" else None)
    if source == "given speeds":
        speeds = np.asarray(table["generator_speed_rpm"]) * RAD_S_PER_RPM / load_parameters(path)["gearbox_ratio"]
        curve = steady_curve(path, speeds, library=library)
    else:
        curve = steady_curve(path, library=library)
    assert list(table.keys() if isinstance(table, dict) else table.columns) == list(STEADY_CURVE_COLUMNS)
    assert curve.settled.all()
    for name in STEADY_CURVE_COLUMNS:
        ours = np.asarray(getattr(curve, name))
        theirs = np.asarray(table[name]).astype(ours.dtype)  # genhost writes a float32 in a float32's digits
        if source == "given speeds" and name in ("generator_speed_rpm", "slip", "kloss_torque_nm"):
            # Speeds back from rad/s: the slip, and the classical curve on it, to rounding.
            assert np.allclose(ours, theirs, rtol=1e-6, atol=1e-9 * np.abs(theirs).max()), name
        elif source == "given speeds" and name == "kloss_difference":
            continue  # at synchronous speed a ratio of two roundings of zero
        else:
            assert np.array_equal(ours, theirs, equal_nan=ours.dtype != bool), name


def test_classical_curve_passes_through_the_rated_point(params_file, library):
    curve = steady_curve(params_file, library=library)
    at_rated = int(np.flatnonzero(curve.generator_speed_rpm == 1515.0)[0])
    assert curve.kloss_torque_nm[at_rated] == pytest.approx(curve.generator_torque_nm[at_rated], rel=1e-6)
    assert abs(curve.kloss_difference[at_rated]) < 1e-6
    assert np.isnan(curve.kloss_difference[120])  # synchronous speed: both torques zero
    # p = 2.5: near synchronous speed the line is 4.2 % below Kloss's slope,
    # beyond pull-out far off it.
    assert curve.kloss_difference[121] == pytest.approx((2.5 + math.sqrt(5.25)) / 5.0 - 1.0, abs=1e-3)
    assert abs(curve.kloss_difference[-10]) > 0.05
    assert list(curve.marks) == ["synchronous", "rated", "pull-out", "pull-out (motoring)"]


def test_default_curve_spans_both_pull_out_limits(params_file, library):
    parameters = load_parameters(params_file)
    curve = steady_curve(parameters, points=41, library=library)
    ratings = probe_ratings(parameters, library)
    pullout = parameters["pullout_torque_pu"] * ratings.rated_torque_nm * parameters["gearbox_ratio"]
    assert curve.settled.all()
    # Held at pull-out at both ends, through zero torque at synchronous speed.
    assert curve.torque_nm[0] == pytest.approx(pullout, rel=1e-6)
    assert curve.torque_nm[-1] == pytest.approx(-pullout, rel=1e-6)
    assert curve.torque_nm[20] == pytest.approx(0.0, abs=1e-3 * pullout)


def test_ratings_of_unusable_parameter_sets(params_file, library):
    # What the module does with them is reported, not an exception from the package's own arithmetic.
    from generator_slip import ParameterError
    parameters = load_parameters(params_file)
    no_power = probe_ratings(dict(parameters, rated_power_kw=0.0), library)
    assert no_power.rated_torque_nm == 0.0 and math.isnan(no_power.rated_slip)
    with pytest.raises(ParameterError, match="does not cut in even at the highest speed"):
        probe_ratings(dict(parameters, synchronous_speed_rpm=-1500.0), library)
