"""The package's native half (Linux): ``generator_slip_calls.so``, built beside the module.

It calls a module copy with the copy's ``write`` import bound to a capture
in memory, so descriptor 1 never moves: no system call per call, nothing an
interrupt, a fork or another thread can catch half-way, and no temporary
file a full disk could cut short. It also loops over ``run``'s arrays and
judges the operating range with the rules the C++ homes use.

Where it is looked for, first found wins: ``$GENERATOR_SLIP_CALLS``; the
folder of the module being loaded; the source tree's ``build/linux``.
"""
from __future__ import annotations

import ctypes
import os
import sys
import threading
from pathlib import Path
from typing import Optional

from .errors import LibraryNotFoundError, NotALibraryError

CALLS_ENVIRONMENT_VARIABLE = "GENERATOR_SLIP_CALLS"
CALLS_FILE_NAME = "generator_slip_calls.so"

# Status codes of gsc_step and gsc_route_stdout.
STEP_ARGUMENTS = ("time_s", "shaft_speed_rad_s", "generator_on", "brake_on")
STEP_LINES_LOST = -1
_ROUTE_PROBLEMS = {1: "it is no loaded object", 2: "it imports no write function",
                   3: "its import table cannot be made writable", 4: "this processor's relocations are not read"}


class RangeTotals(ctypes.Structure):
    _fields_ = [("steps", ctypes.c_long), ("first_time_s", ctypes.c_double), ("last_time_s", ctypes.c_double),
                ("extreme_slip_pu", ctypes.c_double), ("lowest_generating_power_w", ctypes.c_double),
                ("generating_outside", ctypes.c_int32), ("top_generator_speed_rad_s", ctypes.c_double),
                ("overspeed_limit_rad_s", ctypes.c_double), ("rules", ctypes.c_uint32)]


def supported() -> bool:
    """Whether this platform has a native half (else the package moves descriptor 1 around each call)."""
    return sys.platform.startswith("linux")


def _source_tree_calls() -> Path:
    return Path(__file__).resolve().parent.parent.parent / "build" / "linux" / CALLS_FILE_NAME


def find_calls_library(module: Path) -> Path:
    named = os.environ.get(CALLS_ENVIRONMENT_VARIABLE)
    if named:
        path = Path(named)
        if not path.is_file():
            raise LibraryNotFoundError(f"{path}: no such file (${CALLS_ENVIRONMENT_VARIABLE} names it)")
        return path
    candidates = [module.parent / CALLS_FILE_NAME, _source_tree_calls()]
    for path in candidates:
        if path.is_file():
            return path
    raise LibraryNotFoundError(
        f"the package's native half {CALLS_FILE_NAME} was found neither beside the module nor in the source "
        f"tree ({', '.join(str(c) for c in candidates)}): build it with the module (cmake --build --preset linux, "
        f"or make demo) or set ${CALLS_ENVIRONMENT_VARIABLE}")


_loaded: dict = {}
_loading = threading.Lock()


def load(module: Path) -> ctypes.CDLL:
    """The native half for ``module``, loaded once per file and process."""
    path = find_calls_library(module).resolve()
    with _loading:
        library = _loaded.get(path)
        if library is None:
            try:
                library = ctypes.CDLL(str(path), mode=ctypes.RTLD_LOCAL)
            except OSError as error:
                raise NotALibraryError(f"{path}: cannot be loaded: {error}") from None
            _declare(library)
            _loaded[path] = library
    return library


def _declare(library: ctypes.CDLL) -> None:
    float_p, byte_p = ctypes.POINTER(ctypes.c_float), ctypes.POINTER(ctypes.c_uint8)
    text_p = ctypes.POINTER(ctypes.c_char_p)
    signatures = {
        "gsc_route_stdout": (ctypes.c_int, [ctypes.c_void_p]),
        "gsc_open": (ctypes.c_void_p, [ctypes.c_void_p, float_p, float_p, ctypes.c_double]),
        "gsc_close": (None, [ctypes.c_void_p]),
        "gsc_step": (ctypes.c_int, [ctypes.c_void_p]),
        "gsc_calls": (ctypes.c_longlong, [ctypes.c_void_p]),
        "gsc_run": (ctypes.c_long, [ctypes.c_void_p, ctypes.c_long] + [float_p] * 6 + [byte_p, byte_p,
                                                                                      ctypes.POINTER(RangeTotals)]),
        "gsc_first_non_finite": (ctypes.c_long, [float_p, ctypes.c_long]),
        "gsc_captured_size": (ctypes.c_size_t, [ctypes.c_void_p]),
        "gsc_captured_lost": (ctypes.c_size_t, [ctypes.c_void_p]),
        "gsc_captured_copy": (ctypes.c_size_t, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]),
        "gsc_range_rule_key": (ctypes.c_char_p, [ctypes.c_uint32]),
        "gsc_default_overspeed_factor": (ctypes.c_double, []),
        "gsc_parameter": (ctypes.c_int, [ctypes.c_size_t, text_p, ctypes.POINTER(ctypes.c_int), text_p, text_p]),
        "gsc_model_pi": (ctypes.c_double, []),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments


def route_stdout(library: ctypes.CDLL, module_handle: int, module: Path) -> None:
    status = library.gsc_route_stdout(module_handle)
    if status != 0:
        raise NotALibraryError(f"{module}: its standard output cannot be routed to the capture: "
                               f"{_ROUTE_PROBLEMS.get(status, f'status {status}')}")


def range_rule_keys(library: ctypes.CDLL) -> dict:
    """Rule bit -> key ("pullout_slip", "power_sign", "overspeed"), as the C++ rules name them."""
    keys, bit = {}, 1
    while True:
        key = library.gsc_range_rule_key(bit)
        if key is None:
            return keys
        keys[bit] = key.decode()
        bit <<= 1


def first_non_finite(library: ctypes.CDLL, array) -> int:
    """The index of the first value of a contiguous float32 array that is not finite; its length if none."""
    return library.gsc_first_non_finite(array.ctypes.data_as(ctypes.POINTER(ctypes.c_float)), array.shape[0])


def captured_bytes(library: ctypes.CDLL, context: int) -> bytes:
    size = library.gsc_captured_size(context)
    buffer = ctypes.create_string_buffer(size)
    copied = library.gsc_captured_copy(context, 0, buffer, size)
    return buffer.raw[:copied]


def default_overspeed_factor(library: Optional[ctypes.CDLL] = None) -> float:
    return 1.2 if library is None else library.gsc_default_overspeed_factor()


def parameter_table(library: ctypes.CDLL) -> list:
    """The C++ parameter table as (key, channel, unit, meaning) rows, in its order."""
    rows, index = [], 0
    key, unit, meaning, channel = ctypes.c_char_p(), ctypes.c_char_p(), ctypes.c_char_p(), ctypes.c_int()
    while library.gsc_parameter(index, ctypes.byref(key), ctypes.byref(channel), ctypes.byref(unit),
                                ctypes.byref(meaning)) == 0:
        rows.append((key.value.decode(), channel.value, unit.value.decode(), meaning.value.decode()))
        index += 1
    return rows
