"""Generator: one asynchronous generator, backed by its own private copy of the module."""
from __future__ import annotations

import ctypes
import math
import os
import weakref
from dataclasses import dataclass
from pathlib import Path
from typing import Optional, Union

import numpy as np

from . import channels, native_calls
from .errors import (ArrayDtypeError, ArrayShapeError, CaptureError, GeneratorClosedError, InputValueError,
                     OptionalDependencyError, ParameterError)
from .library_file import PathLike, resolve_library
from .module_copy import ModuleCopy
from .parameters import PARAMETER_CHANNELS, ParametersLike, checked_parameters
from .stdout_capture import REDIRECT_LOCK, StdoutCapture, signals_deferred, split_lines
from .units import rpm_from_rad_s

Switch = Union[bool, float]
ArrayLike = Union[np.ndarray, list, tuple, float, bool]

_InputArray = ctypes.c_float * channels.INPUT_COUNT
_OutputArray = ctypes.c_float * channels.OUTPUT_COUNT
_T = channels.index(channels.TIME)
_W = channels.index(channels.SHAFT_SPEED)
_ON = channels.index(channels.GENERATOR_SWITCH)
_BRAKE = channels.index(channels.BRAKE_SWITCH)
# Time, azimuth (ignored by the module, always 0), speed and generator
# switch are neighbours: one slice store fills them.
_FIRST_FOUR = slice(_T, _ON + 1)
assert (_T, channels.index(channels.AZIMUTH), _W, _ON) == tuple(range(_T, _ON + 1))


def _switch_value(name: str, value: Switch) -> float:
    # True/False are 1 and 0; any other number goes to the channel as it is
    # (the library rounds it: 0.5 is off, 0.6 and -1 are on).
    try:
        return float(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a bool or a number, not {value!r}") from None


def _number(name: str, value: float) -> float:
    try:
        return float(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a number, not {value!r}") from None


@dataclass
class RunResult:
    """What ``Generator.run`` returns: the inputs as the library saw them (32-bit floats) and its outputs.

    ``torque_nm``: output channel 1, torque of generator and brake on the
    low-speed shaft, N·m (negative while generating on a positively turning
    shaft). ``power_kw``: output channel 2, electrical power, kW.
    ``softstart_line``: True where the call wrote a soft-start line.
    ``range_rules``: per call, the operating-range rules it broke, as a mask
    of ``RANGE_RULES`` bits (0 where the call stayed in range).
    ``outside_range``: the run's excursions as genhost's summary gives them,
    or None when every call stayed in range.
    """

    time_s: np.ndarray
    shaft_speed_rad_s: np.ndarray
    generator_switch: np.ndarray
    brake_switch: np.ndarray
    torque_nm: np.ndarray
    power_kw: np.ndarray
    softstart_line: np.ndarray
    range_rules: Optional[np.ndarray] = None
    outside_range: Optional[dict] = None

    @property
    def in_range(self) -> Optional[np.ndarray]:
        """True where the call broke no operating-range rule."""
        return None if self.range_rules is None else self.range_rules == 0

    def to_frame(self):
        """The per-call columns as a pandas DataFrame (needs pandas)."""
        columns = {name: getattr(self, name) for name in self.__dataclass_fields__ if name != "outside_range"}
        return _pandas().DataFrame({name: column for name, column in columns.items() if column is not None})


def _pandas():
    try:
        import pandas
    except ImportError:
        raise OptionalDependencyError("a DataFrame needs pandas: pip install 'generator_slip[frames]' "
                                      "or apt-get install python3-pandas") from None
    return pandas


# run() without a native half takes the capture's disk space for this many
# calls at a time.
_ROOM_BATCH_CALLS = 4096


def _closed_step(*arguments):
    raise GeneratorClosedError("this Generator is closed (its module copy is unloaded); create a new Generator")


class Generator:
    """One generator: a private copy of the GENERATOR module, latched with ``parameters``.

    ``parameters``: a mapping with genhost's TOML names and units
    (``rated_power_kw``, ``synchronous_speed_rpm``, ...; see
    ``generator_slip.PARAMETER_KEYS``), or the path of a genhost parameter or
    scenario TOML whose ``[generator]`` table is used.
    ``library``: the module file; by default ``$GENERATOR_SLIP_LIBRARY`` or the
    build's module in a source tree.
    ``overspeed_factor``: the operating range's overspeed limit as a multiple
    of synchronous speed (default 1.2), for ``run``'s judgement.

    The module is copied to a private temporary file and loaded from there,
    so generators never share a state. ``close()`` (or leaving a ``with``
    block) unloads it and deletes the copy; a closed generator refuses calls.
    Calls on one generator must not overlap; calls on different generators
    from different threads are independent.
    """

    def __init__(self, parameters: ParametersLike, library: Optional[PathLike] = None, *,
                 overspeed_factor: Optional[float] = None) -> None:
        self._module: Optional[ModuleCopy] = None
        self._capture: Optional[StdoutCapture] = None
        self._native = None
        self._context: Optional[int] = None
        self._native_step = _closed_step
        self.parameters: dict[str, float] = checked_parameters(parameters)
        self.library: Path = resolve_library(library)
        self._input = _InputArray()
        self._output = _OutputArray()
        for entry in PARAMETER_CHANNELS:
            self._input[channels.index(entry.channel)] = self.parameters[entry.key]
        if native_calls.supported():
            # Found before the copy is made: a missing native half leaves nothing behind.
            self._native = native_calls.load(self.library)
            self.overspeed_factor = _overspeed_factor(overspeed_factor, self._native.gsc_default_overspeed_factor())
        else:
            self.overspeed_factor = None if overspeed_factor is None else _overspeed_factor(overspeed_factor, None)
        self._module = ModuleCopy(self.library)
        self._function = self._module.function
        if self._native is not None:
            native = self._native
            native_calls.route_stdout(native, self._module.handle, self.library)
            context = native.gsc_open(ctypes.cast(self._function, ctypes.c_void_p), self._input, self._output,
                                      self.overspeed_factor)
            if not context:
                self.close()
                raise MemoryError("no memory for a generator's call context")
            self._context = context
            self._context_finalizer = weakref.finalize(self, native.gsc_close, context)
            self._native_step = native.gsc_step
        else:
            self._capture = StdoutCapture()
            self._native_step = self._redirected_step
        self._calls = 0
        self._captured_after_close: Optional[bytes] = None
        self._ratings = None

    # -- life cycle -----------------------------------------------------------

    @property
    def closed(self) -> bool:
        return self._module is None

    @property
    def calls(self) -> int:
        """How many times the module was called."""
        if self._context is not None:
            return self._native.gsc_calls(self._context)
        return self._calls

    @property
    def library_copy(self) -> Optional[str]:
        """Path of the private copy while the generator is open, else None."""
        return None if self._module is None else self._module.path

    def close(self) -> None:
        """Unload the private copy and delete it. The captured soft-start lines stay readable."""
        if self._module is None:
            return
        self._captured_after_close = self._captured()
        self._native_step = _closed_step
        self._function = None
        if self._context is not None:
            self._calls = self.calls
            self._context = None
            self._context_finalizer()
        self._module.release()
        self._module = None
        if self._capture is not None:
            self._capture.close()

    def __enter__(self) -> "Generator":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"copy {self._module.path}"
        return f"<Generator {self.library} ({state}), {self.calls} calls>"

    def _require_open(self) -> None:
        if self._module is None:
            _closed_step()

    # -- calls ----------------------------------------------------------------

    def _call(self, time_s: float, shaft_speed_rad_s: float, generator_switch: float, brake_switch: float,
              count_bytes: bool = True) -> tuple:
        """One library call with raw channel values; returns (torque, power, bytes written to stdout).

        Without ``count_bytes`` the byte count is None.
        """
        self._require_open()
        before = self._captured_size() if count_bytes else 0
        torque, power = self.step(time_s, shaft_speed_rad_s, generator_switch, brake_switch)
        return torque, power, (self._captured_size() - before) if count_bytes else None

    def _redirected_step(self, _context) -> int:
        # Where there is no native half: descriptor 1 moves to the capture
        # file around the call, with the frame step() has filled.
        inp, out = self._input, self._output
        for position, value in enumerate((inp[_T], inp[_W], inp[_ON], inp[_BRAKE]), 1):
            if not math.isfinite(value):
                return position  # as the native half answers: nothing called
        capture = self._capture
        capture.make_room(1)
        # Moved and moved back as one unit: an interrupt is held until
        # descriptor 1 is back, so the user's output never stays on the capture.
        with REDIRECT_LOCK, signals_deferred():
            try:
                capture.redirect()
                self._function(None, inp, None, out)
            finally:
                capture.restore()
        self._calls += 1
        return 0

    def _refuse_status(self, status: int, values: tuple) -> None:
        if status == native_calls.STEP_LINES_LOST:
            raise CaptureError(f"{self._native.gsc_captured_lost(self._context)} bytes of soft-start lines found no "
                               f"memory to be kept in; the call itself ran")
        name = native_calls.STEP_ARGUMENTS[status - 1]
        raise InputValueError(f"{name} must be finite as a 32-bit float, not {values[status - 1]!r}; "
                              f"the module was not called")

    def step(self, time_s: float, shaft_speed_rad_s: float, generator_on: Switch = True,
             brake_on: Switch = False) -> tuple[float, float]:
        """One call of the library, all 19 channels passed as a host does.

        ``time_s``: simulation time, s (passed as a 32-bit float).
        ``shaft_speed_rad_s``: speed of the low-speed shaft, rad/s.
        ``generator_on``, ``brake_on``: switches; True/False, or a number
        given to the channel as it is. Every input must be finite as a
        32-bit float (``InputValueError`` otherwise, before any call).
        Returns ``(torque_nm, power_kw)``: torque of generator and brake on
        the low-speed shaft (N·m) and electrical power (kW).
        """
        frame = self._input
        try:
            frame[_FIRST_FOUR] = (time_s, 0.0, shaft_speed_rad_s, generator_on)
            frame[_BRAKE] = brake_on
        except TypeError:
            # Not a number the frame takes as it is: converted here, or refused naming the argument.
            return self.step(_number("time_s", time_s), _number("shaft_speed_rad_s", shaft_speed_rad_s),
                             _switch_value("generator_on", generator_on), _switch_value("brake_on", brake_on))
        status = self._native_step(self._context)
        if status:
            self._refuse_status(status, (time_s, shaft_speed_rad_s, generator_on, brake_on))
        out = self._output
        return out[0], out[1]

    def run(self, time_s: ArrayLike, shaft_speed_rad_s: ArrayLike, generator_on: ArrayLike = True,
            brake_on: ArrayLike = False, *, as_frame: bool = False):
        """Call the library once per element, in order; the vectorised ``step``.

        ``time_s``: a 1-D array, s; ``shaft_speed_rad_s`` (rad/s of the
        low-speed shaft), ``generator_on`` and ``brake_on``: each a 1-D array
        of the same length or a scalar for every call. Arrays must hold
        real numbers (bool, integer or float), finite as 32-bit floats.
        Returns a :class:`RunResult`, or with ``as_frame=True`` a pandas
        DataFrame of its per-call columns.
        """
        self._require_open()
        if as_frame:
            _pandas()  # before any call: a refusal must not leave the generator's state advanced
        time = _channel_array("time_s", time_s, None)
        count = time.shape[0]
        speed = _channel_array("shaft_speed_rad_s", shaft_speed_rad_s, count)
        on = _channel_array("generator_on", generator_on, count)
        brake = _channel_array("brake_on", brake_on, count)
        # Scanned in the native half where there is one: in place, without
        # the temporary arrays numpy's test makes.
        native = self._native if self._context is not None else None
        for name, array, given in (("time_s", time, time_s), ("shaft_speed_rad_s", speed, shaft_speed_rad_s),
                                   ("generator_on", on, generator_on), ("brake_on", brake, brake_on)):
            index = _first_non_finite(array) if native is None else native_calls.first_non_finite(native, array)
            _refuse_non_finite_array(name, array, given, index)
        if self._context is not None:
            result = self._run_native(time, speed, on, brake)
        else:
            result = self._run_redirected(time, speed, on, brake)
        return result.to_frame() if as_frame else result

    def _run_native(self, time, speed, on, brake) -> RunResult:
        count = time.shape[0]
        torque = np.empty(count, dtype=np.float32)
        power = np.empty(count, dtype=np.float32)
        wrote = np.zeros(count, dtype=np.uint8)
        broken = np.zeros(count, dtype=np.uint8)
        totals = native_calls.RangeTotals()
        floats = ctypes.POINTER(ctypes.c_float)
        bytes_ = ctypes.POINTER(ctypes.c_uint8)
        done = self._native.gsc_run(self._context, count, *(a.ctypes.data_as(floats) for a in
                                                            (time, speed, on, brake, torque, power)),
                                    wrote.ctypes.data_as(bytes_), broken.ctypes.data_as(bytes_), ctypes.byref(totals))
        if done == native_calls.STEP_LINES_LOST:
            self._refuse_status(done, ())
        return RunResult(time, speed, on, brake, torque, power, wrote.view(bool), broken,
                         _outside_range(totals, native_calls.range_rule_keys(self._native), time, broken))

    def _run_redirected(self, time, speed, on, brake) -> RunResult:
        count = time.shape[0]
        torque = np.empty(count, dtype=np.float32)
        power = np.empty(count, dtype=np.float32)
        wrote = np.zeros(count, dtype=bool)
        inp, out, function, capture = self._input, self._output, self._function, self._capture
        fd = capture.fd
        lseek, here = os.lseek, os.SEEK_CUR
        done = 0
        batch = _ROOM_BATCH_CALLS
        capture.make_room(min(count, batch))
        with capture.redirected():
            before = lseek(fd, 0, here)
            try:
                for i, (t, w, g, b) in enumerate(zip(time.tolist(), speed.tolist(), on.tolist(), brake.tolist())):
                    inp[_T] = t
                    inp[_W] = w
                    inp[_ON] = g
                    inp[_BRAKE] = b
                    function(None, inp, None, out)
                    torque[i] = out[0]
                    power[i] = out[1]
                    now = lseek(fd, 0, here)
                    if now != before:
                        wrote[i] = True
                        before = now
                    done = i + 1
                    if done % batch == 0 and done < count:
                        capture.make_room(min(count - done, batch))
            finally:
                self._calls += done
        return RunResult(time, speed, on, brake, torque, power, wrote)

    # -- soft-start lines -----------------------------------------------------

    def _captured_size(self) -> int:
        if self._context is not None:
            return self._native.gsc_captured_size(self._context)
        return self._capture.position()

    def _captured(self) -> bytes:
        if self._context is not None:
            return native_calls.captured_bytes(self._native, self._context)
        return self._capture.read()

    @property
    def softstart_bytes(self) -> bytes:
        """Everything the library wrote to standard output, exactly as written."""
        if self._module is None:
            return self._captured_after_close or b""
        return self._captured()

    @property
    def softstart_lines(self) -> list[str]:
        """The soft-start lines the library wrote, in order, without their CR LF."""
        return split_lines(self.softstart_bytes)

    @property
    def softstart_line_count(self) -> int:
        return self.softstart_bytes.count(b"\n")

    # -- ratings through the module -------------------------------------------

    def _probe_ratings(self):
        self._require_open()  # also when known: a closed generator answers nothing but its captured lines
        if self._ratings is None:
            from .physics import probe_ratings
            # Probed on copies of this generator's own copy: the same module bits.
            self._ratings = probe_ratings(self.parameters, Path(self._module.path))
        return self._ratings

    @property
    def rated_torque_nm(self) -> float:
        """Rated torque on the generator side, N·m, as the module latched it."""
        return self._probe_ratings().rated_torque_nm

    @property
    def rated_slip(self) -> float:
        """Rated slip (fraction of synchronous speed), as the module's slip line has it."""
        return self._probe_ratings().rated_slip

    @property
    def synchronous_speed_rad_s(self) -> float:
        """Synchronous speed on the generator side, rad/s: the lowest speed at which the module cuts in."""
        return self._probe_ratings().synchronous_speed_rad_s


def _overspeed_factor(given: Optional[float], default: Optional[float]) -> float:
    value = default if given is None else _number("overspeed_factor", given)
    if not (math.isfinite(value) and value > 1.0):
        raise ParameterError(f"overspeed_factor must be a finite multiple of synchronous speed above 1, not {given!r}")
    return value


def _outside_range(totals, rule_keys: dict, time: np.ndarray, broken: np.ndarray) -> Optional[dict]:
    """A run's excursions with genhost's keys and units, or None when it stayed in range."""
    if totals.steps == 0:
        return None
    # The time the calls outside cover, each call its step from the one
    # before (the first call of the run, the step after it), as genhost
    # counts its steps outside times the step.
    times = time.astype(float)
    steps = np.diff(times, prepend=times[0] - (times[1] - times[0] if times.size > 1 else 0.0))
    return {
        "steps": int(totals.steps),
        "first_time_s": totals.first_time_s,
        "last_time_s": totals.last_time_s,
        "duration_s": float(steps[broken != 0].sum()),
        "extreme_slip_pu": totals.extreme_slip_pu,
        "lowest_generating_power_kw": totals.lowest_generating_power_w / 1000.0 if totals.generating_outside else None,
        "top_generator_speed_rpm": rpm_from_rad_s(totals.top_generator_speed_rad_s),
        "overspeed_limit_rpm": rpm_from_rad_s(totals.overspeed_limit_rad_s),
        "rules": [key for bit, key in sorted(rule_keys.items()) if totals.rules & bit],
    }


def _first_non_finite(array: np.ndarray) -> int:
    """The index of the first value that is not finite; the array's length if none."""
    bad = ~np.isfinite(array)
    return int(np.argmax(bad)) if bad.any() else array.shape[0]


def _refuse_non_finite_array(name: str, array: np.ndarray, given, index: int) -> None:
    if index < array.shape[0]:
        original = np.asarray(given)
        value = original.reshape(-1)[index] if original.ndim else original
        raise InputValueError(f"{name}[{index}] must be finite as a 32-bit float, not {value!r}; "
                              f"the module was not called")


def _channel_array(name: str, value: ArrayLike, count: Optional[int]) -> np.ndarray:
    array = np.asarray(value)
    if array.dtype.kind not in "biuf":
        raise ArrayDtypeError(f"{name} must hold real numbers (bool, integer or float), not dtype {array.dtype}")
    if count is None:
        if array.ndim != 1:
            raise ArrayShapeError(f"{name} must be a 1-D array, not of shape {array.shape}")
    elif array.ndim == 0:
        array = np.full(count, array)
    elif array.shape != (count,):
        raise ArrayShapeError(f"{name} has shape {array.shape}; time_s has shape ({count},): "
                              f"give one value per call, or a scalar for all of them")
    with np.errstate(over="ignore", invalid="ignore"):
        return np.ascontiguousarray(array, dtype=np.float32)
