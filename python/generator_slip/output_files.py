"""Outputs held against inputs: a command never writes over a file it reads, nor one output over another.

Files are compared by identity (device and inode, after following links),
so no spelling (``./gen.toml``, ``../dir/gen.toml``, a symbolic or a hard
link) lets an output name an input. An output that does not exist yet is
known by the identity of its folder and its name.
"""
from __future__ import annotations

import os
from typing import Iterable, Optional, Tuple

from .errors import OutputFileError
from .library_file import PathLike


def _identity(path: PathLike) -> Optional[Tuple]:
    try:
        status = os.stat(path)
        return ("file", status.st_dev, status.st_ino)
    except FileNotFoundError:
        real = os.path.realpath(path)
        try:
            folder = os.stat(os.path.dirname(real) or ".")
        except OSError:
            return None  # no folder to write it in: the write itself will say so
        return ("new", folder.st_dev, folder.st_ino, os.path.basename(real))


def refuse_outputs_among_inputs(outputs: Iterable[Optional[PathLike]], inputs: Iterable[Optional[PathLike]]) -> None:
    """Raise OutputFileError when an output is an input or another output.

    None and ``-`` (standard output) are skipped in both lists.
    """
    def named(paths):
        return [p for p in paths if p is not None and os.fspath(p) != "-"]

    read = [(p, _identity(p)) for p in named(inputs)]
    written = []
    for output in named(outputs):
        identity = _identity(output)
        if identity is None:
            continue
        for source, source_identity in read:
            if identity == source_identity:
                raise OutputFileError(f"the output {os.fspath(output)} is the input {os.fspath(source)}: "
                                      f"writing it would destroy what the command reads")
        for other, other_identity in written:
            if identity == other_identity:
                raise OutputFileError(f"the outputs {os.fspath(other)} and {os.fspath(output)} are one file")
        written.append((output, identity))
