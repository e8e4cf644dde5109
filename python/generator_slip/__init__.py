"""Drive the GENERATOR slip-generator module from Python.

    from generator_slip import Generator
    with Generator("examples/params.toml") as g:
        torque_nm, power_kw = g.step(0.02, 16.7, generator_on=True, brake_on=False)

Each Generator loads its own private copy of the module, so any number of
them in one process are independent. See docs/python.md.
"""
from .errors import (ArrayDtypeError, ArrayShapeError, CaptureError, GeneratorClosedError, GeneratorSlipError,
                     GenhostError, GenhostNotFoundError, InputValueError, LibraryError, LibraryNotFoundError,
                     MissingSymbolError, NotALibraryError, OptionalDependencyError, ParameterError,
                     WrongArchitectureError)
from .generator import Generator, RunResult
from .small_signal import LinearModel, linearize, modes
from .library_file import LIBRARY_ENVIRONMENT_VARIABLE, default_library
from .parameters import PARAMETER_CHANNELS, PARAMETER_KEYS, load_parameters
from .physics import (Ratings, SteadyCurve, default_curve_speeds, probe_ratings, rated_slip, rated_torque_nm,
                      steady_curve, synchronous_speed_rad_s)

__version__ = "1.0.0"

__all__ = [
    "Generator", "RunResult", "Ratings", "SteadyCurve", "modes", "linearize", "LinearModel",
    "load_parameters", "PARAMETER_KEYS", "PARAMETER_CHANNELS",
    "probe_ratings", "rated_torque_nm", "rated_slip", "synchronous_speed_rad_s", "steady_curve", "default_curve_speeds",
    "default_library", "LIBRARY_ENVIRONMENT_VARIABLE",
    "GeneratorSlipError", "LibraryError", "LibraryNotFoundError", "NotALibraryError", "WrongArchitectureError",
    "MissingSymbolError", "ParameterError", "InputValueError", "CaptureError", "ArrayShapeError", "ArrayDtypeError", "GeneratorClosedError",
    "OptionalDependencyError", "GenhostError", "GenhostNotFoundError",
]
