"""Helpers of the campaign tests: a genhost stand-in that logs and slows
each run, study files, and the campaign command as a process of its own."""
from __future__ import annotations

import hashlib
import os
import stat
import subprocess
import sys
from pathlib import Path

SOURCE_TREE = Path(__file__).resolve().parents[3]
PYTHON_DIR = SOURCE_TREE / "python"
STARTUP_SCENARIO = SOURCE_TREE / "examples" / "startup.toml"
TIME_LIMIT_S = 120  # any campaign process of these tests, the bound of every wait


class LoggingGenhost:
    """A script in genhost's place: each `simulate` appends the SHA-1 of its
    scenario text to a log and waits ``delay_s`` (so that runs are in flight
    when a test kills something), then hands over to the real genhost."""

    def __init__(self, directory: Path, real: str, delay_s: float):
        self.path = directory / "genhost"
        self.log = directory / "simulate.log"
        self.path.write_text(
            "#!/bin/sh\n"
            'if [ "$1" = simulate ]; then\n'
            f'  sha1sum "$3" | cut -c1-40 >> "{self.log}"\n'
            f"  sleep {delay_s}\n"
            "fi\n"
            f'exec "{real}" "$@"\n')
        self.path.chmod(self.path.stat().st_mode | stat.S_IXUSR)

    def runs(self) -> list[str]:
        """SHA-1 of the scenario text of every simulate so far, in order."""
        return self.log.read_text().split() if self.log.exists() else []


def text_sha1(text: str) -> str:
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


def campaign_argv(*args: str) -> list[str]:
    return [sys.executable, "-m", "generator_slip", "campaign", *args]


def campaign_env(tmp_path: Path, **extra: str) -> dict[str, str]:
    """The campaign's environment: this source tree's package, and its
    temporary files (those of killed workers too) under the test's own
    directory."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(PYTHON_DIR), *filter(None, [env.get("PYTHONPATH")])])
    temporary = tmp_path / "tmp"
    temporary.mkdir(exist_ok=True)
    env["TMPDIR"] = str(temporary)
    env.update(extra)
    return env


def start_campaign(tmp_path: Path, *args: str) -> subprocess.Popen:
    return subprocess.Popen(campaign_argv(*args), env=campaign_env(tmp_path), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def run_campaign_process(tmp_path: Path, *args: str, env: dict[str, str] | None = None) -> subprocess.CompletedProcess:
    """The campaign command, run to its end; ``env``: more environment variables."""
    return subprocess.run(campaign_argv(*args), env=campaign_env(tmp_path, **(env or {})), capture_output=True,
                          text=True, timeout=TIME_LIMIT_S)


def write_study(directory: Path, body: str, scenario: Path = STARTUP_SCENARIO) -> Path:
    """A study file on ``scenario`` with the given [grid]/[sample]/[metrics] text."""
    path = directory / "study.toml"
    path.write_text(f'scenario = "{scenario}"\n{body}')
    return path
