#!/usr/bin/env python3
"""The model against OpenFAST's own generators, with the real OpenFAST.

    validate.py check awt01|awt02 --work DIR --module LIB [--genhost G]
    validate.py check windows --work DIR --module LIB --constant-module LIB
                      --win64-module DLL --win64-constant-module DLL --wine-prefix P
    validate.py run --work DIR --module ... (all of the above) --genhost G

`check` runs one comparison and its checks (exit 1 when one fails, 77 when
the shared OpenFAST client is absent). `run` (make validate) runs them all
and writes docs/validation.md's figures and pictures.
"""
from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import awt27_cases  # noqa: E402
import checks  # noqa: E402
import windows_cases  # noqa: E402
from openfast_runs import REPO, SKIPPED, client_or_skip  # noqa: E402


def existing(path: str) -> Path:
    p = Path(path).resolve()
    if not p.is_file():
        raise argparse.ArgumentTypeError(f"no file {p}")
    return p


def parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("action", choices=["check", "run"])
    p.add_argument("case", nargs="?", choices=["awt01", "awt02", "windows"])
    p.add_argument("--work", required=True, type=lambda s: Path(s).resolve())
    p.add_argument("--module", required=True, help="the Linux module (libgenerator_discon.so)")
    p.add_argument("--constant-module", help="the Linux constant-torque module")
    p.add_argument("--win64-module", help="the win64 module (generator_discon.dll)")
    p.add_argument("--win64-constant-module", help="the win64 constant-torque module")
    p.add_argument("--wine-prefix", type=lambda s: Path(s).resolve())
    p.add_argument("--genhost", type=existing, help="genhost, to hold the machine files to `genhost fit`")
    p.add_argument("--docs", type=lambda s: Path(s).resolve(), default=REPO / "docs")
    return p


def windows_modules(args) -> dict:
    named = {"linux": args.module, "linux_constant": args.constant_module,
             "windows": args.win64_module, "windows_constant": args.win64_constant_module}
    missing = [k for k, v in named.items() if not v]
    if missing or args.wine_prefix is None:
        sys.exit(f"validate: the Windows comparison needs all four modules and --wine-prefix (missing: {missing})")
    absent = [v for v in named.values() if not Path(v).is_file()]
    if absent:
        print(f"validate windows: skipped: not built: {', '.join(absent)} (build the linux and win64 presets)")
        sys.exit(SKIPPED)
    return {k: Path(v).resolve() for k, v in named.items()}


def main(argv=None) -> int:
    args = parser().parse_args(argv)
    if args.action == "check" and args.case is None:
        sys.exit("validate: check needs a case: awt01, awt02 or windows")
    client = client_or_skip(f"validate {args.case or 'run'}")
    module = Path(args.module).resolve()
    results = {}
    wanted = [args.case] if args.action == "check" else ["awt01", "awt02", "windows"]
    if "awt01" in wanted:
        results["awt01"] = awt27_cases.run_case01(client, args.work / "awt01", module)
        checks.check01(results["awt01"], args.work / "awt01")
    if "awt02" in wanted:
        results["awt02"] = awt27_cases.run_case02(client, args.work / "awt02", module)
        checks.check02(results["awt02"], args.work / "awt02")
    if "windows" in wanted:
        results["windows"] = windows_cases.run_windows(client, args.work / "windows", windows_modules(args),
                                                       args.wine_prefix)
        checks.check_windows(results["windows"])
    if args.genhost is not None:
        checks.fitted_files_current(args.genhost)
        checks.deck_set_current(client)
    if args.action == "run":
        import report
        report.write(results, args.docs, args.genhost, args.work)
    if checks.failures:
        print(f"validate: {len(checks.failures)} checks failed", file=sys.stderr)
        return 1
    print("validate: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
