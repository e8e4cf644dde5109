"""A private copy of the module, loaded from a file of its own.

The module keeps one generator's state in a module-level record from load to
unload, and a loader hands out the already-loaded module when the same file
is loaded again. Each copy is therefore a fresh temporary file with a name
of its own: two copies can never be the same loaded module.
"""
from __future__ import annotations

import ctypes
import os
import shutil
import sys
import tempfile
import weakref
from pathlib import Path

from .errors import MissingSymbolError, NotALibraryError
from .library_file import check_library_file

if sys.platform == "win32":
    from . import module_windows as _platform
else:
    from . import module_posix as _platform

SYMBOL = "generator_slip"

FloatPointer = ctypes.POINTER(ctypes.c_float)
Int32Pointer = ctypes.POINTER(ctypes.c_int32)
GeneratorSlipFunction = _platform.function_type()(None, Int32Pointer, FloatPointer, Int32Pointer, FloatPointer)


def _release(library: ctypes.CDLL, path: str, owner: int) -> None:
    try:
        _platform.unload(library)
    finally:
        # A process forked from the owner has the copy loaded too, but the
        # file is the owner's: removing it would break the owner's next copy
        # of this generator (a probe) and its own clean-up.
        if os.getpid() == owner:
            try:
                os.remove(path)
            except FileNotFoundError:
                pass


def _private_copy(source: Path) -> str:
    descriptor, path = tempfile.mkstemp(prefix="GENERATOR-", suffix=source.suffix)
    try:
        with os.fdopen(descriptor, "wb") as target, open(source, "rb") as origin:
            shutil.copyfileobj(origin, target)
    except BaseException:
        os.remove(path)
        raise
    return path


class ModuleCopy:
    """One loaded private copy of the module; ``release()`` unloads it and deletes the file.

    The copy is also released when the object is collected and when the
    interpreter exits normally.
    """

    def __init__(self, source: Path) -> None:
        check_library_file(source)
        self.source = source
        self.path = _private_copy(source)
        try:
            library = _platform.load(Path(self.path))
        except OSError as error:
            os.remove(self.path)
            raise NotALibraryError(f"{source}: cannot be loaded: {error}") from None
        try:
            self.function = GeneratorSlipFunction((SYMBOL, library))
        except AttributeError:
            _release(library, self.path, os.getpid())
            raise MissingSymbolError(f"{source}: loads, but exports no function {SYMBOL!r}: not a GENERATOR module") from None
        self.handle: int = library._handle
        self._finalizer = weakref.finalize(self, _release, library, self.path, os.getpid())

    @property
    def loaded(self) -> bool:
        return self._finalizer.alive

    def release(self) -> None:
        self.function = None
        self._finalizer()
