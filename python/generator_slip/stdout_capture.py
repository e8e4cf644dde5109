"""Keeping the library's soft-start lines out of the user's standard output, where there is no native half.

On Linux the package's native half binds a module copy's write to a
capture in memory (see native_calls), and descriptor 1 never moves. Elsewhere
(Windows) the library writes each line straight to the standard output
handle: around the calls, descriptor 1 and the handle point at a private
unnamed file and are restored afterwards, also when the call raises. Python's
own buffered stdout is flushed first so that what the user printed before a
call is out before the descriptor moves.
"""
from __future__ import annotations

import contextlib
import os
import signal
import sys
import tempfile
import threading
import weakref
from typing import Iterator

from .errors import CaptureError

if sys.platform == "win32":
    from . import capture_windows as _platform
else:
    from . import capture_posix as _platform

LINE_END = b"\r\n"

# Descriptor 1 belongs to the whole process: calls of two generators from two
# threads must not move it at the same time.
REDIRECT_LOCK = threading.RLock()


# Room kept free in the capture file beyond what it holds, per call to come:
# far more than the one soft-start line a call writes at most.
ROOM_PER_CALL = 256
_ROOM_CHUNK = 64 * 1024


class StdoutCapture:
    """A private file that receives what the library writes to standard output."""

    def __init__(self) -> None:
        with tempfile.TemporaryFile(prefix="generator_slip-stdout-", buffering=0) as file:
            self._fd = _above_standard_descriptors(file.fileno())
        self._saved = None
        self._redirected = False
        self._room_end = 0
        # Closed by close(), or when the capture is collected.
        self._finalizer = weakref.finalize(self, os.close, self._fd)

    @contextlib.contextmanager
    def redirected(self) -> Iterator[None]:
        """Descriptor 1 (and the standard handle) point at the private file inside the block."""
        with REDIRECT_LOCK, signals_deferred():
            try:
                self.redirect()
                yield
            finally:
                self.restore()

    # redirect() and restore() are the block above taken apart, for the
    # per-call path. Call them with REDIRECT_LOCK held and signals deferred,
    # redirect() inside the try whose finally calls restore(): restore()
    # undoes whatever part of redirect() was done.
    def redirect(self) -> None:
        _flush_python_stdout()
        self._saved = _platform.redirect(self._fd)
        self._redirected = True

    def restore(self) -> None:
        if self._redirected:
            self._redirected = False
            _platform.restore(self._saved)

    def make_room(self, calls: int) -> None:
        """Disk space for what ``calls`` calls can write, taken before they are made.

        The library cannot report a write that a full disk refused: its line
        would be lost without a word. So the space is allocated first, and a
        disk without it raises CaptureError before any call is made.
        """
        needed = self.position() + calls * ROOM_PER_CALL
        if needed <= self._room_end:
            return
        end = needed + _ROOM_CHUNK
        try:
            _allocate(self._fd, end)
        except OSError as error:
            raise CaptureError(f"no disk space for the soft-start lines of the next {calls} calls in the capture "
                               f"file ({error.strerror}); those calls were not made") from None
        self._room_end = end

    @property
    def fd(self) -> int:
        """The capture file's descriptor (3 or above)."""
        return self._fd

    def position(self) -> int:
        """Bytes captured so far (the library's writes share this file offset)."""
        return os.lseek(self._fd, 0, os.SEEK_CUR)

    def read(self) -> bytes:
        """Everything captured, exactly as written."""
        end = self.position()
        os.lseek(self._fd, 0, os.SEEK_SET)
        chunks = []
        remaining = end
        while remaining > 0:
            chunk = os.read(self._fd, remaining)
            if not chunk:
                break
            chunks.append(chunk)
            remaining -= len(chunk)
        os.lseek(self._fd, end, os.SEEK_SET)
        return b"".join(chunks)

    def close(self) -> None:
        self._finalizer()


@contextlib.contextmanager
def signals_deferred() -> Iterator[None]:
    """Asynchronous signals (an interrupt) held back inside the block, where the platform can hold them.

    A KeyboardInterrupt raised between moving descriptor 1 and moving it back
    would leave the user's output on the capture.
    """
    if not hasattr(signal, "pthread_sigmask"):
        yield
        return
    held = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGALRM, signal.SIGUSR1,
            signal.SIGUSR2, signal.SIGCHLD}
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, held)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


def _allocate(fd: int, size: int) -> None:
    # posix_fallocate takes real blocks; extending the file elsewhere (Windows)
    # writes it out, which takes them too. A sparse extension would not.
    if hasattr(os, "posix_fallocate"):
        os.posix_fallocate(fd, 0, size)
    elif os.fstat(fd).st_size < size:
        os.ftruncate(fd, size)


def _above_standard_descriptors(fd: int) -> int:
    """A duplicate of ``fd`` numbered 3 or above.

    In a process whose descriptor 1 is closed, a new file gets number 1; left
    there, the capture would stay the process's standard output between
    calls instead of descriptor 1 staying closed.
    """
    taken = []
    duplicate = os.dup(fd)
    while duplicate <= 2:
        taken.append(duplicate)
        duplicate = os.dup(fd)
    for number in taken:
        os.close(number)
    return duplicate


def _flush_python_stdout() -> None:
    streams = (sys.stdout,) if sys.stdout is sys.__stdout__ else (sys.stdout, sys.__stdout__)
    for stream in streams:
        if stream is not None:
            try:
                stream.flush()
            except (OSError, ValueError):
                pass  # a closed or broken stdout has nothing of the user's to keep in order


def split_lines(captured: bytes) -> list[str]:
    """The captured lines as text, without their CR LF ends."""
    text = captured.decode("ascii", errors="replace")
    lines = text.split(LINE_END.decode())
    if lines and lines[-1] == "":
        lines.pop()
    return lines
