"""DIR/results.csv: one row per case, appended as each case finishes.

Each row goes to the file in one write as soon as its case is done, so a
crash, a kill or Ctrl-C loses only the cases in flight; the operating
system holds what was written even if this process dies. A row cut short
by a crash (no line end) is dropped when the table is opened again, and
its case runs again.
"""
from __future__ import annotations

import csv
import io
import json
import math
import os
import sys
from pathlib import Path
from typing import Any, Iterator

from .errors import StudyError

CASE_COLUMN = "case"
STATUS_COLUMN = "status"
MESSAGE_COLUMN = "message"
FINGERPRINT_COLUMN = "fingerprint"


def cell(value: Any) -> str:
    """A value as the table writes it: numbers so that they read back to
    the same double, arrays (a wind table, say) and strings that are not
    printable as JSON text, on one line."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return "" if math.isnan(value) else repr(value)
    if isinstance(value, str):
        return value if value.isprintable() else json.dumps(value)
    return json.dumps(value)


class TableWriteError(Exception):
    """A row that could not be written completely."""


def _line(cells: list[str]) -> bytes:
    buffer = io.StringIO()
    csv.writer(buffer, lineterminator="\n").writerow(cells)
    return buffer.getvalue().encode("utf-8")


class ResultTable:
    """The table of one campaign directory, opened for appending.

    Only each row's case key and fingerprint stay in memory, so a study of
    any size runs in bounded memory; ``read_rows`` streams the rows back."""

    def __init__(self, path: Path, columns: list[str]):
        self.path = path
        self.columns = columns
        self.fingerprints: dict[str, str] = {}
        self.dropped = 0  # rows the last open took out
        self._fd = -1
        self._lock_fd = -1

    def open(self) -> dict[str, str]:
        """Reads the rows already there and opens the file for appending; a
        new file gets the header, a row a crash cut short is taken out.
        Returns the rows' fingerprints by case key. The directory stays locked until closed: a second
        campaign into it would run the same cases again and write each twice."""
        self.open_lock()
        try:
            self._fd = os.open(self.path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            self._read_rows(lambda key, fingerprint: True)
            if os.fstat(self._fd).st_size == 0:
                self._write(_line(self.columns))
        except BaseException:
            self._close_fds()
            raise
        return dict(self.fingerprints)

    def open_lock(self) -> None:
        """Takes the directory's lock (a file beside the table), if not
        held yet; StudyError if another campaign holds it."""
        if self._lock_fd >= 0:
            return
        self._lock_fd = os.open(self.path.with_name(self.path.name + ".lock"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            self._lock()
        except BaseException:
            self._close_fds()
            raise

    def _read_rows(self, keep) -> None:
        self.fingerprints = {}
        if os.fstat(self._fd).st_size == 0:
            return
        fingerprint_at = self.columns.index(FINGERPRINT_COLUMN) if FINGERPRINT_COLUMN in self.columns else None

        def kept_rows(file) -> Iterator[tuple[str, str, bytes | None]]:
            for cells, raw in _records(file):
                if raw is None or len(cells) != len(self.columns):
                    yield "", "", None
                    continue
                fingerprint = cells[fingerprint_at] if fingerprint_at is not None else ""
                yield cells[0], fingerprint, raw if keep(cells[0], fingerprint) else None

        with open(self.path, "rb") as file:
            header_line = file.readline()
            header = next(csv.reader([header_line.decode("utf-8", "replace")]), None) if header_line.endswith(b"\n") else None
            if header is not None and header != self.columns:
                raise StudyError(f"{self.path} has the columns {', '.join(header)}, this study needs "
                                 f"{', '.join(self.columns)}: it holds another study's results; "
                                 "use another --out, or --fresh to start this one over there")
            rewrite = header is None
            self.dropped = 0
            for key, fingerprint, raw in kept_rows(file) if header is not None else ():
                if raw is None:
                    rewrite = True
                    self.dropped += bool(key)  # a row taken out, not one cut short
                else:
                    self.fingerprints[key] = fingerprint
        if not rewrite:
            return
        # The kept rows go to a new file that takes the table's place in one
        # step: a crash leaves the old table or the new, never a mix.
        partial = self.path.with_name(self.path.name + ".partial")
        with open(self.path, "rb") as source, open(partial, "wb") as target:
            if header is not None:
                target.write(source.readline())
                for _, _, raw in kept_rows(source):
                    if raw is not None:
                        target.write(raw)
            target.flush()
            os.fsync(target.fileno())
        os.replace(partial, self.path)
        os.close(self._fd)
        self._fd = os.open(self.path, os.O_WRONLY | os.O_APPEND, 0o644)

    def drop(self, keep) -> int:
        """Takes out the rows for which ``keep(case, fingerprint)`` is
        false; how many it took out."""
        self._read_rows(keep)
        return self.dropped

    def _lock(self) -> None:
        if sys.platform == "win32":
            return  # no advisory locks there; one campaign per directory is the user's to keep
        import fcntl

        try:
            fcntl.flock(self._lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            raise StudyError(f"{self.path} is in use by another campaign; wait for it to end, "
                             "or use another --out") from None

    def _write(self, data: bytes) -> None:
        view = memoryview(data)
        while view:
            view = view[os.write(self._fd, view):]

    def append(self, row: dict[str, Any]) -> list[str]:
        """Writes one case's row; its cells as written. Raises
        TableWriteError if it could not be written completely."""
        cells = [cell(row.get(column)) for column in self.columns]
        try:
            self._write(_line(cells))
        except OSError as error:
            raise TableWriteError(f"{self.path}: the row of case {cells[0]} could not be written "
                                  f"({error.strerror})") from None
        self.fingerprints[cells[0]] = row.get(FINGERPRINT_COLUMN) or ""
        return cells

    def read_rows(self, columns: list[str] | None = None) -> Iterator[dict[str, str]]:
        """The table's complete rows, in file order, one at a time (with
        only ``columns``, if given)."""
        wanted = [(self.columns.index(c), c) for c in (columns or self.columns)]
        with open(self.path, "rb") as file:
            file.readline()
            for cells, raw in _records(file):
                if raw is not None and len(cells) == len(self.columns):
                    yield {name: cells[index] for index, name in wanted}

    def _close_fds(self) -> None:
        for name in ("_fd", "_lock_fd"):
            fd = getattr(self, name)
            if fd >= 0:
                os.close(fd)
                setattr(self, name, -1)

    def close(self) -> None:
        """Flushes the rows to the disk and closes the file."""
        if self._fd >= 0:
            try:
                os.fsync(self._fd)
            except OSError as error:
                raise TableWriteError(f"{self.path}: could not be flushed to the disk ({error.strerror})") from None
            finally:
                self._close_fds()
        self._close_fds()


def _records(file) -> Iterator[tuple[list[str], bytes | None]]:
    """(cells, raw bytes) of each record of a CSV file opened in binary, a
    record's quoted line ends included; raw is None for a last record
    without its line end (cut short)."""
    pending = b""
    for line in file:
        pending += line
        if not line.endswith(b"\n"):
            yield [], None
            return
        text = pending.decode("utf-8", "replace")
        if text.count('"') % 2:  # a line end inside a quoted cell
            continue
        yield next(csv.reader([text])), pending
        pending = b""
    if pending:
        yield [], None
