"""Options more than one subcommand takes, and what a command reads."""
import argparse

from .. import native_calls
from ..errors import GeneratorSlipError
from ..library_file import LIBRARY_ENVIRONMENT_VARIABLE, resolve_library


def add_library_option(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--library", metavar="LIB",
                        help=f"the module file (default: ${LIBRARY_ENVIRONMENT_VARIABLE}, else the build's in a source tree)")


def command_inputs(arguments: argparse.Namespace) -> list:
    """Every file a command reads: its parameter or scenario file, the module and the package's native half.

    For refuse_outputs_among_inputs; a file that cannot be found is left to
    the command to report.
    """
    inputs = [getattr(arguments, name, None) for name in ("parameters", "scenario", "study")]
    try:
        module = resolve_library(getattr(arguments, "library", None))
    except GeneratorSlipError:
        return inputs
    inputs.append(module)
    if native_calls.supported():
        try:
            inputs.append(native_calls.find_calls_library(module))
        except GeneratorSlipError:
            pass
    return inputs
