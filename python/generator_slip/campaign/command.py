"""Runs the cases of a study (a genhost scenario across a [grid] of values
and a seeded [sample]) through `genhost simulate`, each in a process of its
own, on a local Dask cluster or an existing one. DIR/results.csv gets a row
per case as it finishes; a rerun into the same DIR resumes. See
docs/campaigns.md.

Exit status: 0 when every case ran and ended ok; 1 when some case failed,
was refused or could not be run (each has its row), or an output could not
be written completely; 2 for a study, scenario, directory or option that
cannot be used, before any case runs; 130 on Ctrl-C (the finished cases
keep their rows).
"""
from __future__ import annotations

import argparse
import hashlib
import os
import shutil
import sys
from collections import Counter
from dataclasses import dataclass
from pathlib import Path
from typing import TextIO

from .errors import StudyError
from .outcome import (IN_RANGE_COLUMN, OK, OK_OUTSIDE_RANGE, STATUSES, TIME_OUTSIDE_COLUMN, TIMEOUT, outcome,
                      range_judgement)
from .metrics import metric_value
from .progress import Progress
from .result_table import (CASE_COLUMN, FINGERPRINT_COLUMN, MESSAGE_COLUMN, STATUS_COLUMN, ResultTable,
                           TableWriteError)
from .scheduler_address import check_address
from .study import Case, Study, load_study
from .tool_paths import GENHOST_VARIABLE, LIBRARY_VARIABLE, default_genhost, default_library

EXIT_OK, EXIT_CASES_FAILED, EXIT_BAD_INPUT, EXIT_INTERRUPTED = 0, 1, 2, 130
DEFAULT_MAX_CASES = 10 ** 6
DEFAULT_WORKER_TIMEOUT_S = 60.0
# Statuses of a case that ran and whose figures are sound (exit status 0).
SOUND = (OK, OK_OUTSIDE_RANGE)
# What a campaign writes into its directory (the study's copies aside).
OUTPUTS = ("results.csv", "results.zarr")


def add_arguments(parser: argparse.ArgumentParser) -> None:
    """The campaign subcommand's arguments."""
    parser.add_argument("study", metavar="STUDY.toml", help="the study file")
    parser.add_argument("--out", metavar="DIR",
                        help="directory of results.csv, study.toml and pictures (default: the study's file "
                             "name without .toml, in the current directory); rerun into the same DIR to resume")
    parser.add_argument("--fresh", action="store_true",
                        help="start over in DIR: drop the results there instead of resuming")
    cluster = parser.add_mutually_exclusive_group()
    cluster.add_argument("--scheduler", metavar="ADDRESS",
                         help="an existing Dask scheduler, e.g. tcp://host:8786 (default: a local cluster)")
    cluster.add_argument("--scheduler-file", metavar="FILE",
                         help="an existing Dask scheduler, by the file it wrote (dask-scheduler --scheduler-file); "
                              "waits for the file to appear")
    parser.add_argument("--workers", metavar="N", type=int,
                        help="worker processes of the local cluster (default: one per core)")
    parser.add_argument("--worker-timeout", metavar="S", type=float, default=DEFAULT_WORKER_TIMEOUT_S,
                        help=f"give up when the scheduler has no worker for S seconds (default {DEFAULT_WORKER_TIMEOUT_S:g})")
    parser.add_argument("--case-timeout", metavar="S", type=float,
                        help="stop a case's run after S seconds and record it as timeout (default: no limit)")
    parser.add_argument("--retries", metavar="N", type=int, default=0,
                        help="send a case whose worker died (beyond Dask's own retries) N more times (default 0)")
    parser.add_argument("--max-cases", metavar="N", type=int, default=DEFAULT_MAX_CASES,
                        help=f"refuse a study of more than N cases (default {DEFAULT_MAX_CASES})")
    parser.add_argument("--genhost", metavar="PATH", default=None,
                        help=f"genhost, at this path on every worker too (default: ${GENHOST_VARIABLE} "
                             "or the source tree's build/linux/genhost)")
    parser.add_argument("--library", metavar="PATH", default=None,
                        help=f"the GENERATOR library, at this path on every worker (default: ${LIBRARY_VARIABLE} "
                             "or the source tree's build/linux/GENERATOR.so)")


@dataclass(frozen=True)
class Limits:
    case_timeout_s: float | None = None
    retries: int = 0
    worker_timeout_s: float = DEFAULT_WORKER_TIMEOUT_S


def _output_dir(study: Study, given: str | None) -> Path:
    return Path(given) if given else Path(study.path.stem)


def _keep_copies(directory: Path, study: Study) -> None:
    """DIR/study.toml and scenario.toml: the study as this campaign runs it
    (an edited study replaces them; its rows say by their fingerprints
    which cases ran with what)."""
    for name, data in {"study.toml": study.text, "scenario.toml": study.scenario_text}.items():
        path = directory / name
        if not path.exists() or path.read_bytes() != data:
            temporary = path.with_suffix(".toml.partial")
            temporary.write_bytes(data)
            os.replace(temporary, path)


def _start_fresh(directory: Path) -> None:
    for name in OUTPUTS:
        path = directory / name
        if path.is_dir() and (path / ".zgroup").is_file():
            shutil.rmtree(path)
        elif path.is_file():
            path.unlink()


def fingerprint(scenario_text: str, versions: dict) -> str:
    """What made a row: the case's own scenario text and the versions of
    genhost and the library that ran it."""
    digest = hashlib.sha256()
    for part in (versions.get("genhost") or "", versions.get("library") or "", scenario_text):
        digest.update(part.encode("utf-8") + b"\0")
    return digest.hexdigest()[:16]


def _tool(path: str, what: str) -> str:
    resolved = Path(path).resolve()
    if not resolved.is_file():
        raise StudyError(f"{what} {path}: no such file (build it with `make build`, or give its path)")
    return str(resolved)


def result_row(case: Case, study: Study, status: str, message: str, summary: dict | None,
               versions: dict) -> dict:
    row = {CASE_COLUMN: case.key, STATUS_COLUMN: status, MESSAGE_COLUMN: message,
           FINGERPRINT_COLUMN: fingerprint(case.scenario_text, versions)}
    row.update(case.values)
    for name in study.metrics:
        row[name] = metric_value(summary, name) if summary else None
    row[IN_RANGE_COLUMN], row[TIME_OUTSIDE_COLUMN] = range_judgement(summary)
    return row


def case_row(case: Case, study: Study, result: dict, versions: dict) -> dict:
    """The table row of a case: what its check and its run came to."""
    status, message, summary = outcome(result)
    return result_row(case, study, status, message, summary, versions)


def table_columns(study: Study) -> list[str]:
    return [CASE_COLUMN, *study.varied_keys, *study.metrics, IN_RANGE_COLUMN, TIME_OUTSIDE_COLUMN,
            STATUS_COLUMN, MESSAGE_COLUMN, FINGERPRINT_COLUMN]


def numeric_columns(study: Study) -> set[str]:
    """The columns held as numbers in the columnar store."""
    numeric = {CASE_COLUMN, *study.metrics, IN_RANGE_COLUMN, TIME_OUTSIDE_COLUMN}
    for key, values in study.grid.items():
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values):
            numeric.add(key)
    for key, distribution in study.sample.items():
        values = getattr(distribution, "values", (0.0,))
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values):
            numeric.add(key)
    return numeric


def _column_store(out: Path, study: Study, table: ResultTable, log: TextIO):
    """The columnar copy of the table, made again from the CSV's rows; None
    (and a note) where zarr is not installed."""
    try:
        from .columnar import STORE_NAME, ColumnStore
        store = ColumnStore(out / STORE_NAME, table.columns, numeric_columns(study))
    except ImportError:
        print("campaign: results.zarr not written: zarr is not installed (on Debian: apt-get install "
              "python3-zarr)", file=log)
        return None
    for row in table.read_rows():
        store.append([row[column] for column in table.columns])
    return store


def run_campaign(study: Study, out: Path, genhost: str, library: str, scheduler: str | None,
                 workers: int | None, progress_stream: TextIO, log: TextIO, *, scheduler_file: str | None = None,
                 limits: Limits = Limits(), fresh: bool = False) -> int:
    """Runs the study's cases not yet in ``out``'s table (or whose row was
    made from another scenario text or other tools); the exit status.
    Raises StudyError for what makes the campaign impossible, and
    TableWriteError when the table could not be written."""
    # Dask and matplotlib take a second to import: not for a study refused.
    try:
        from . import case_runner
        from .engine import NoWorkersError, dask_client, run_cases, wait_for_a_worker
        from .pictures import draw_pictures
    except ImportError as error:
        raise StudyError(f"campaigns need Dask's distributed and matplotlib ({error}); on Debian: "
                         "apt-get install python3-distributed python3-matplotlib") from None

    total = study.case_count
    table = ResultTable(out / "results.csv", table_columns(study))
    try:
        out.mkdir(parents=True, exist_ok=True)
        table.open_lock()
        if fresh:
            _start_fresh(out)
        _keep_copies(out, study)
    except OSError as error:
        table.close()
        raise StudyError(f"{out}: cannot be written ({error.strerror})") from None
    ran_any = False
    store = None
    try:
        existing = table.open()
        with dask_client(scheduler, workers, scheduler_file, limits.worker_timeout_s) as client:
            where = f"at {scheduler}" if scheduler else f"of {scheduler_file}" if scheduler_file else "of the local cluster"
            try:
                wait_for_a_worker(client, limits.worker_timeout_s, log, where)
            except NoWorkersError as error:
                raise StudyError(str(error)) from None
            versions = client.submit(case_runner.tool_versions, genhost, library, pure=False).result()
            if existing:
                current = {case.key: fingerprint(case.scenario_text, versions)
                           for case in study.iter_cases() if case.key in existing}
                dropped = table.drop(lambda key, print_: current.get(key) == print_)
                done = set(table.fingerprints)
                print(f"campaign: {len(done)} of {total} cases already in {table.path}"
                      + (f"; {dropped} rows made from another scenario or other tools (or of cases the study "
                         "no longer has) taken out, their cases run again" if dropped else "")
                      + f"; {total - len(done)} to run", file=log)
            else:
                done = set()
            store = _column_store(out, study, table, log)
            progress = Progress(total - len(done), progress_stream)
            def record(case: Case, result: dict) -> None:
                nonlocal ran_any
                ran_any = True
                row = case_row(case, study, result, versions)
                if row[STATUS_COLUMN] == "refused" and (result.get("check") or {}).get("refused"):
                    print(f"campaign: case {case.key} ({_describe(case)}) refused by genhost check: "
                          f"{row[MESSAGE_COLUMN]}", file=log)
                cells = table.append(row)
                if store is not None:
                    store.append(cells)
                progress.case_finished(case.key, row[STATUS_COLUMN])

            try:
                counts = run_cases(client, (case for case in study.iter_cases() if case.key not in done),
                                   total - len(done), genhost, library, record,
                                   case_timeout_s=limits.case_timeout_s, retries=limits.retries,
                                   worker_timeout_s=limits.worker_timeout_s, log=log)
            except NoWorkersError as error:
                if not ran_any:
                    raise StudyError(str(error)) from None
                print(f"campaign: {error}", file=log)
                return EXIT_CASES_FAILED
            finally:
                progress.finish()
    except KeyboardInterrupt:
        print(f"campaign: interrupted; {len(table.fingerprints)} of {total} cases are in {table.path}; "
              "rerun the same command to go on", file=log)
        return EXIT_INTERRUPTED
    finally:
        try:
            if store is not None:
                store.flush()
        finally:
            table.close()
    return _finish(study, table, out, total, counts, limits, log, draw_pictures)


def _finish(study: Study, table: ResultTable, out: Path, total: int, counts, limits: Limits, log: TextIO,
            draw_pictures) -> int:
    """The summary of the whole table and the pictures; the exit status."""
    columns = [*study.varied_keys, *study.metrics, STATUS_COLUMN]
    rows = list(table.read_rows(columns))
    statuses = Counter(row[STATUS_COLUMN] for row in rows)
    summary = ", ".join(f"{statuses[name]} {name}" for name in STATUSES if statuses[name])
    extras = []
    if limits.case_timeout_s is not None:
        extras.append(f"{statuses[TIMEOUT]} over the case time limit of {limits.case_timeout_s:g} s")
    if counts.retried or limits.retries:
        extras.append(f"{len(counts.retried_cases)} cases sent again after their worker died "
                      f"({counts.retried} times; --retries {limits.retries})")
    print(f"campaign: {len(rows)} of {total} cases in {table.path}: {summary}"
          + "".join(f"; {extra}" for extra in extras), file=log)
    not_sound = len(rows) - statuses[OK] - statuses[OK_OUTSIDE_RANGE]
    status = EXIT_CASES_FAILED if not_sound or len(rows) < total else EXIT_OK
    if not_sound:
        print(f"campaign: {not_sound} of {len(rows)} cases did not end ok (see the status and message "
              f"columns of {table.path})", file=log)
    if statuses[OK_OUTSIDE_RANGE]:
        print(f"campaign: {statuses[OK_OUTSIDE_RANGE]} of {len(rows)} cases left the model's range "
              "(status ok-outside-range; their figures are marked in the pictures)", file=log)
    try:
        pictures = draw_pictures(study, rows, out)
    except OSError as error:
        print(f"campaign: a picture could not be written ({error.strerror})", file=log)
        return EXIT_CASES_FAILED
    if pictures:
        print(f"campaign: pictures {', '.join(str(p) for p in pictures)}", file=log)
    return status


def _describe(case: Case) -> str:
    return ", ".join(f"{key} = {value!r}" for key, value in case.values.items())


def run(args: argparse.Namespace) -> int:
    """Runs the campaign the parsed arguments describe; the exit status."""
    try:
        if args.workers is not None and args.workers < 1:
            raise StudyError("--workers must be 1 or more")
        external = args.scheduler or args.scheduler_file
        if args.workers is not None and external:
            raise StudyError("--workers sizes the local cluster; an existing scheduler has its own workers")
        for name, value in (("--worker-timeout", args.worker_timeout), ("--case-timeout", args.case_timeout)):
            if value is not None and not (value > 0 and value < float("inf")):
                raise StudyError(f"{name} takes a number of seconds above 0, found {value}")
        if args.retries < 0:
            raise StudyError("--retries must be 0 or more")
        if args.max_cases < 1:
            raise StudyError("--max-cases must be 1 or more")
        if args.scheduler:
            check_address(args.scheduler)
        study = load_study(args.study)
        if study.case_count > args.max_cases:
            raise StudyError(f"the study has {study.case_count} cases, more than {args.max_cases}; "
                             "give fewer values, or raise the limit with --max-cases")
        genhost = _tool(args.genhost or default_genhost(), "genhost")
        # Workers elsewhere are given the paths as they are here, made absolute:
        # the files must be at the same place on them.
        library = args.library or default_library()
        library = os.path.abspath(library) if external else _tool(library, "library")
        return run_campaign(study, _output_dir(study, args.out), genhost, library, args.scheduler,
                            args.workers, sys.stderr, sys.stderr, scheduler_file=args.scheduler_file,
                            limits=Limits(args.case_timeout, args.retries, args.worker_timeout), fresh=args.fresh)
    except StudyError as error:
        print(f"generator_slip campaign: {error}", file=sys.stderr)
        return EXIT_BAD_INPUT
    except TableWriteError as error:
        print(f"generator_slip campaign: {error}", file=sys.stderr)
        return EXIT_CASES_FAILED


def register(subparsers) -> None:
    """Adds ``campaign`` to the package's command line."""
    parser = subparsers.add_parser("campaign", help="run a study's scenarios on a Dask cluster",
                                   description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_arguments(parser)
    parser.set_defaults(run=run)
