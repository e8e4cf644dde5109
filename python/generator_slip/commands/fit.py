"""``generator_slip fit MACHINE.toml``: a ``[generator]`` table from an equivalent circuit or a nameplate (genhost's fit)."""
from __future__ import annotations

import argparse
import sys

from ..machine_fit import fit


def register(subparsers) -> None:
    parser = subparsers.add_parser("fit", help="parameters from a machine's equivalent circuit or nameplate",
                                   description=__doc__)
    parser.add_argument("machine", metavar="MACHINE.toml", help="the machine's data: [circuit] or [nameplate], and [generator]")
    parser.add_argument("-o", "--output", metavar="OUT.toml", help="the parameter file (default: standard output)")
    parser.add_argument("--table", metavar="TABLE.csv", help="CSV of the line against the machine's curve across the slip range")
    parser.add_argument("--points", type=int, help="the CSV at this many even slips, to twice the curve's peak slip")
    parser.add_argument("--genhost", metavar="GENHOST", help="the genhost program (default: $GENERATOR_SLIP_GENHOST, "
                                                              "else the build's in a source tree)")
    parser.set_defaults(run=run)


def run(arguments: argparse.Namespace) -> int:
    result = fit(arguments.machine, output=arguments.output, table_output=arguments.table, points=arguments.points,
                 genhost=arguments.genhost)
    if arguments.output is None:
        sys.stdout.write(result.text)
    return 0
