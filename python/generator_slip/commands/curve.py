"""``generator_slip curve PARAMS.toml``: steady torque and power against shaft speed, through a module copy."""
from __future__ import annotations

import argparse
import csv
import os
import sys

from ..output_files import refuse_outputs_among_inputs
from ..physics import probe_ratings, steady_curve
from .options import add_library_option, command_inputs


def register(subparsers) -> None:
    parser = subparsers.add_parser("curve", help="steady torque and power against low-speed shaft speed",
                                   description=__doc__)
    parser.add_argument("parameters", metavar="PARAMS.toml", help="a genhost parameter or scenario file")
    parser.add_argument("-o", "--output", metavar="OUT.csv", default="-", help="CSV file (default: standard output)")
    parser.add_argument("--plot", metavar="OUT.png", help="also draw torque and power (needs matplotlib)")
    parser.add_argument("--points", type=int, default=241, help="number of speeds (default 241)")
    add_library_option(parser)
    parser.set_defaults(run=run)


def _write(stream, curve) -> None:
    writer = csv.writer(stream, lineterminator="\n")
    writer.writerow(["shaft_speed_rad_s", "torque_nm", "power_kw", "settled"])
    for row in zip(curve.shaft_speed_rad_s.tolist(), curve.torque_nm.tolist(), curve.power_kw.tolist(),
                   curve.settled.tolist()):
        writer.writerow([repr(row[0]), repr(row[1]), repr(row[2]), int(row[3])])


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
        from ..parameters import checked_parameters
        from ..plots import plot_steady_curve
        values = checked_parameters(arguments.parameters)
        synchronous = probe_ratings(values, arguments.library).synchronous_speed_rad_s / values["gearbox_ratio"]
        figure = plot_steady_curve(curve, synchronous_shaft_speed_rad_s=synchronous)
        _replace_when_complete(arguments.plot, lambda path: figure.savefig(path, format="png"))
    return 0
