"""How far a campaign has come: a bar redrawn in place on a terminal, one
line per finished case otherwise (a log file, a CI job)."""
from __future__ import annotations

import time
from typing import TextIO


def _clock(seconds: float) -> str:
    seconds = int(round(seconds))
    hours, rest = divmod(seconds, 3600)
    return f"{hours}:{rest // 60:02d}:{rest % 60:02d}" if hours else f"{rest // 60}:{rest % 60:02d}"


class Progress:
    """Counts the cases of this run (not those a resume skipped)."""

    BAR_WIDTH = 30

    def __init__(self, total: int, stream: TextIO, clock=time.monotonic):
        self.total = total
        self.done = 0
        self.failed = 0
        self.stream = stream
        self.on_terminal = stream.isatty()
        self._clock = clock
        self._start = clock()

    def _figures(self) -> str:
        elapsed = max(self._clock() - self._start, 1e-9)
        rate = self.done / elapsed
        left = f"{_clock((self.total - self.done) / rate)} left" if rate > 0 else "time left unknown"
        return f"{self.done}/{self.total} done, {self.failed} failed, {rate:.1f} cases/s, {left}"

    def case_finished(self, key: str, status: str) -> None:
        self.done += 1
        if status not in ("ok", "ok-outside-range"):
            self.failed += 1
        if self.on_terminal:
            filled = self.BAR_WIDTH * self.done // max(self.total, 1)
            bar = "#" * filled + "." * (self.BAR_WIDTH - filled)
            self.stream.write(f"\r[{bar}] {self._figures()}\x1b[K")
        else:
            self.stream.write(f"case {key}: {status} ({self._figures()})\n")
        self.stream.flush()

    def finish(self) -> None:
        if self.on_terminal and self.total:
            self.stream.write("\n")
            self.stream.flush()
