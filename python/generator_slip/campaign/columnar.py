"""DIR/results.zarr: the result table in columns (one array per column,
numbers as float64), for pandas and xarray without parsing text:

    import xarray
    store = xarray.open_zarr("DIR/results.zarr")
    table = store.to_dataframe()[store.attrs["columns"]]   # in the CSV's column order

The CSV is the record: each row goes there the moment its case is done;
the columns follow in chunks, and are made again from the CSV whenever a
campaign opens the directory, so a crash never leaves the two apart.
"""
from __future__ import annotations

import math
import shutil
import time
from pathlib import Path
from typing import Iterable

import numpy as np

from .result_table import TableWriteError

STORE_NAME = "results.zarr"
DIMENSION = "row"
_CHUNK_ROWS = 4096
_FLUSH_ROWS = 512
_FLUSH_S = 5.0


def _float(text: str) -> float:
    if text in ("true", "false"):
        return 1.0 if text == "true" else 0.0
    try:
        return float(text)
    except ValueError:
        return math.nan


class ColumnStore:
    """Columns of the table, appended as rows come. ``numeric`` names the
    columns held as float64 (empty cells NaN, true/false 1/0); the others
    are strings."""

    def __init__(self, path: Path, columns: list[str], numeric: set[str]):
        import numcodecs
        import zarr

        self.path = path
        self.columns = columns
        self.numeric = numeric
        self._pending: list[list[str]] = []
        self._last_flush = time.monotonic()
        try:
            if path.exists():
                if not (path / ".zgroup").is_file():
                    raise TableWriteError(f"{path} is in the way and is not a results store; move it away")
                shutil.rmtree(path)
            group = zarr.open_group(str(path), mode="w")
            group.attrs["columns"] = list(columns)  # the store lists its arrays by name, not in this order
            self._arrays = []
            for name in columns:
                if name in numeric:
                    array = group.create_dataset(name, shape=(0,), chunks=(_CHUNK_ROWS,), dtype="f8",
                                                 fill_value=math.nan)
                else:
                    array = group.create_dataset(name, shape=(0,), chunks=(_CHUNK_ROWS,), dtype=object,
                                                 object_codec=numcodecs.VLenUTF8())
                array.attrs["_ARRAY_DIMENSIONS"] = [DIMENSION]
                self._arrays.append(array)
            self._consolidate()
        except OSError as error:
            raise TableWriteError(f"{path}: cannot be written ({error.strerror})") from None

    def _consolidate(self) -> None:
        """The metadata of every array in one file, as readers look for it
        first (the arrays' lengths change with each flush)."""
        import zarr

        zarr.consolidate_metadata(str(self.path))

    def extend(self, rows: Iterable[list[str]]) -> None:
        for cells in rows:
            self.append(cells)

    def append(self, cells: list[str]) -> None:
        """A row's cells as the CSV has them; written in chunks."""
        self._pending.append(cells)
        if len(self._pending) >= _FLUSH_ROWS or time.monotonic() - self._last_flush > _FLUSH_S:
            self.flush()

    def flush(self) -> None:
        if not self._pending:
            return
        try:
            for index, (name, array) in enumerate(zip(self.columns, self._arrays)):
                column = [cells[index] for cells in self._pending]
                if name in self.numeric:
                    array.append(np.array([_float(text) for text in column], dtype="f8"))
                else:
                    array.append(np.array(column, dtype=object))
            self._consolidate()
        except OSError as error:
            raise TableWriteError(f"{self.path}: rows could not be written ({error.strerror})") from None
        self._pending.clear()
        self._last_flush = time.monotonic()
