"""``generator_slip curve PARAMS.toml``: the steady curve, genhost curve's columns, through a module copy."""
from __future__ import annotations

import argparse
import csv
import os
import sys

import numpy as np

from ..output_files import refuse_outputs_among_inputs
from ..physics import STEADY_CURVE_COLUMNS, steady_curve
from .options import add_library_option, command_inputs


def register(subparsers) -> None:
    parser = subparsers.add_parser("curve", help="steady torque and power against generator speed, as genhost curve gives them",
                                   description=__doc__)
    parser.add_argument("parameters", metavar="PARAMS.toml", help="a genhost parameter or scenario file")
    parser.add_argument("-o", "--output", metavar="OUT.csv", default="-", help="CSV file (default: standard output)")
    parser.add_argument("--plot", metavar="OUT.png", help="also draw torque and power (needs matplotlib)")
    parser.add_argument("--points", type=int, default=241, help="number of speeds (default 241)")
    add_library_option(parser)
    parser.set_defaults(run=run)


def _text(value) -> str:
    # The shortest text that reads back to the same value: a float32 as a
    # float32, a double as a double, as genhost writes its CSV.
    if isinstance(value, np.bool_):
        return str(int(value))
    text = str(value) if isinstance(value, np.float32) else repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def _write(stream, curve) -> None:
    writer = csv.writer(stream, lineterminator="\n")
    writer.writerow(STEADY_CURVE_COLUMNS)
    columns = [getattr(curve, name) for name in STEADY_CURVE_COLUMNS]
    for k in range(len(curve.settled)):
        writer.writerow([_text(column[k]) for column in columns])


def _replace_when_complete(target: str, write) -> None:
    # Written beside and renamed over: a file that could not be written
    # completely is never left behind as the output.
    partial = target + ".partial"
    try:
        write(partial)
        os.replace(partial, target)
    except BaseException:
        if os.path.exists(partial):
            os.remove(partial)
        raise


def run(arguments: argparse.Namespace) -> int:
    if arguments.points < 2:
        print("generator_slip curve: --points must be at least 2", file=sys.stderr)
        return 2
    refuse_outputs_among_inputs([arguments.output, arguments.plot], command_inputs(arguments))
    curve = steady_curve(arguments.parameters, points=arguments.points, library=arguments.library)
    if arguments.output == "-":
        _write(sys.stdout, curve)
    else:
        def write_csv(path):
            with open(path, "w", newline="") as stream:
                _write(stream, curve)
        _replace_when_complete(arguments.output, write_csv)
    if arguments.plot:
        from ..plots import plot_steady_curve
        figure = plot_steady_curve(curve, title=f"generator_slip curve {arguments.parameters}")
        _replace_when_complete(arguments.plot, lambda path: figure.savefig(path, format="png"))
    return 0
