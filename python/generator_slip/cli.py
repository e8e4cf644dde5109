"""The ``generator_slip`` command line: one argparse subcommand per module listed below.

A subcommand module offers ``register(subparsers)``, which adds its parser
and sets ``run`` (a function of the parsed arguments returning the exit
status) with ``set_defaults(run=...)``. To add a subcommand, add its module
to COMMAND_MODULES.

Exit statuses: 0 done, 1 the work failed, 2 bad input (argparse's own
status for a bad command line too).
"""
from __future__ import annotations

import argparse
import importlib
import sys
from typing import Optional, Sequence

from .errors import GeneratorSlipError

COMMAND_MODULES = (
    "generator_slip.commands.ratings",
    "generator_slip.commands.curve",
    "generator_slip.commands.fit",
    "generator_slip.campaign.command",
)


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="generator_slip",
                                     description="Drive the GENERATOR slip-generator module from the command line.")
    subparsers = parser.add_subparsers(dest="command", metavar="COMMAND", required=True)
    for name in COMMAND_MODULES:
        importlib.import_module(name).register(subparsers)
    return parser


def main(argv: Optional[Sequence[str]] = None) -> int:
    arguments = build_parser().parse_args(argv)
    try:
        return int(arguments.run(arguments) or 0)
    except GeneratorSlipError as error:
        print(f"generator_slip {arguments.command}: {error}", file=sys.stderr)
        return 2
