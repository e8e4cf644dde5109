"""run() judges every call against the operating range: rules from the C++ homes' definition, wired to
what the generator saw (connected or not, the shaft's power, the module's power)."""
import numpy as np
import pytest

from generator_slip import Generator, load_parameters
from generator_slip.units import RAD_S_PER_RPM, rpm_from_rad_s

PULLOUT, POWER_SIGN, OVERSPEED = 1, 2, 4


@pytest.fixture(scope="module")
def parameters(params_file):
    # No soft-start window: the slip line and its pull-out clip from the cut-in on.
    return dict(load_parameters(params_file), softstart_time_s=0.0)


def _shaft_speed(parameters, slip_pu):
    """Low-speed shaft speed at a slip in units of rated slip (1 % here)."""
    synchronous = parameters["synchronous_speed_rpm"] * RAD_S_PER_RPM / parameters["gearbox_ratio"]
    return synchronous * (1.0 + 0.01 * slip_pu)


# (what the generator does, slip per unit of rated slip, generator switch, the rules broken)
PHASES = [
    ("waiting below synchronous speed: not connected, whatever the slip", -50.0, 1.0, 0),
    ("cut in just above synchronous speed", 0.1, 1.0, 0),
    ("generating at rated slip", 1.0, 1.0, 0),
    ("beyond the pull-out slip", 3.0, 1.0, PULLOUT),
    ("motoring below the pull-out slip", -2.0, 1.0, 0),
    ("motoring beyond it", -4.0, 1.0, PULLOUT),
    ("switched off at 25 % overspeed", 25.0, 0.0, OVERSPEED),
    ("switched on there again: cuts in, far beyond pull-out", 25.0, 1.0, OVERSPEED | PULLOUT),
]


def test_each_call_is_judged_by_what_the_generator_saw(parameters, library):
    calls_per_phase = 200  # long enough for the torque lag to settle in each phase
    speed = np.concatenate([np.full(calls_per_phase, _shaft_speed(parameters, p[1])) for p in PHASES])
    switch = np.concatenate([np.full(calls_per_phase, p[2]) for p in PHASES])
    time = 1e-3 * np.arange(1, speed.size + 1)
    with Generator(parameters, library) as generator:
        result = generator.run(time, speed, switch, False)
    rules = result.range_rules.reshape(len(PHASES), calls_per_phase)
    settled = rules[:, -1] & (PULLOUT | OVERSPEED)
    assert [int(r) for r in settled] == [p[3] for p in PHASES], [p[0] for p in PHASES]
    # The power rule, call by call: connected (phases 1 to 5 and 7), beyond
    # rated slip, shaft power into the generator, electrical power below zero.
    connected = np.repeat([0, 1, 1, 1, 1, 1, 0, 1], calls_per_phase).astype(bool)
    beyond_rated_slip = np.repeat([abs(p[1]) > 1.0 for p in PHASES], calls_per_phase)
    shaft_power = -result.torque_nm.astype(float) * result.shaft_speed_rad_s
    losing = connected & beyond_rated_slip & (shaft_power > 0) & (result.power_kw < 0)
    assert losing.any() and not losing.all()
    assert np.array_equal((result.range_rules & POWER_SIGN) != 0, losing)
    assert np.array_equal(result.in_range, result.range_rules == 0)

    summary = result.outside_range
    outside = np.flatnonzero(result.range_rules)
    assert summary["steps"] == outside.size
    assert summary["first_time_s"] == result.time_s[outside[0]]
    assert summary["last_time_s"] == result.time_s[outside[-1]]
    assert summary["duration_s"] == pytest.approx(1e-3 * outside.size, rel=1e-4)  # calls 1 ms apart
    assert summary["rules"] == ["pullout_slip", "power_sign", "overspeed"]
    assert summary["extreme_slip_pu"] == pytest.approx(25.0, rel=1e-5)
    assert summary["top_generator_speed_rpm"] == pytest.approx(1.25 * parameters["synchronous_speed_rpm"], rel=1e-6)
    assert summary["overspeed_limit_rpm"] == pytest.approx(1.2 * parameters["synchronous_speed_rpm"], rel=1e-6)
    assert summary["lowest_generating_power_kw"] == pytest.approx(float(result.power_kw[losing].min()))


def test_a_run_in_range_has_no_summary_and_the_limit_is_the_callers(parameters, library):
    speed = np.full(100, _shaft_speed(parameters, 1.0))
    time = 1e-3 * np.arange(1, 101)
    with Generator(parameters, library) as generator:
        result = generator.run(time, speed)
    assert result.outside_range is None and not result.range_rules.any()
    with Generator(parameters, library, overspeed_factor=1.005) as strict:
        summary = strict.run(time, speed).outside_range
    assert summary["rules"] == ["overspeed"] and summary["steps"] == 100
    assert summary["overspeed_limit_rpm"] == pytest.approx(rpm_from_rad_s(1.005 * 1500.0 * RAD_S_PER_RPM))


def test_the_connection_carries_over_from_steps_to_runs(parameters, library):
    # Cut in by step(); a run far below synchronous speed then motors beyond pull-out.
    below = np.full(50, _shaft_speed(parameters, -10.0))
    time = 1e-3 * np.arange(2, 52)
    with Generator(parameters, library) as cut_in, Generator(parameters, library) as waiting:
        cut_in.step(1e-3, _shaft_speed(parameters, 0.5))
        assert cut_in.run(time, below).range_rules[-1] == PULLOUT
        assert waiting.run(time, below).outside_range is None


# (generator switch, whether the library takes it as on): rounded to the
# nearest integer, halves to even, of which the low 32 bits are kept.
SWITCHES = [(1.0, True), (0.4, False), (0.5, False), (0.6, True), (1.5, True), (2.5, True), (-0.6, True),
            (-0.5, False), (3e9, True), (4294967296.0, False)]


@pytest.mark.parametrize("switch, on", SWITCHES)
def test_the_connection_follows_the_switch_as_the_library_rounds_it(parameters, library, switch, on):
    # Beyond the pull-out slip only a connected generator breaks the slip
    # rule. After cutting in at 1, or after waiting switched off, the switch
    # is held either there, or within rated slip before motoring far below
    # synchronous speed at 1, where none cuts in that was not connected.
    # (Cutting in beyond rated slip, the torque lag rising, it breaks the
    # power rule too.)
    calls = 50
    for first in (1.0, 0.0):
        for phases in ([(first, 0.5), (switch, 3.0)], [(first, 0.5), (switch, 0.5), (1.0, -3.0)]):
            speed = np.concatenate([np.full(calls, _shaft_speed(parameters, slip)) for _, slip in phases])
            on_off = np.repeat([s for s, _ in phases], calls)
            with Generator(parameters, library) as generator:
                rules = generator.run(1e-3 * np.arange(1, speed.size + 1), speed, on_off).range_rules
            assert not rules[:-calls].any(), phases
            assert ((rules[-calls:] & PULLOUT) == (PULLOUT if on else 0)).all(), phases


@pytest.mark.parametrize("factor", [1.0, 0.5, float("nan"), "fast"])
def test_unusable_overspeed_factors(params_file, library, factor):
    from generator_slip import GeneratorSlipError
    with pytest.raises((GeneratorSlipError, TypeError), match="overspeed_factor"):
        Generator(params_file, library, overspeed_factor=factor)
