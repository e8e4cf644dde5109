"""Runs cases on a worker: each case's scenario judged by ``genhost check``,
then, unless refused, ``genhost simulate`` in a process of its own (so each
case has its own copy of the library), and hands back what each came to.

These are the functions that travel to the Dask workers. They are sent by
value and use the standard library only, so a worker needs Dask, genhost
and the library at the paths given, not this package nor the study's files.
Checking on the worker, not on the machine that runs the campaign, keeps
that machine's work per case small, whatever the number of workers.
"""
from __future__ import annotations

import json
import mmap
import os
import re
import signal
import subprocess
import tempfile
import time

# The case's file, named relative to the run's own directory, and how
# genhost's messages name a place in it: "case.toml:36: ". The place is
# dropped from the messages kept, as no one sees that file; the key the
# message names says where.
CASE_FILE = "case.toml"
CASE_PLACE = re.compile(re.escape(CASE_FILE) + r"(:\d+)?: ")

# How the library file states its version: the marker genhost reads too,
# followed by the version's text up to a NUL.
_LIBRARY_VERSION = re.compile(rb"GENERATOR_VERSION=([A-Za-z0-9.+_~-]{1,64})\x00")


def _messages(data: bytes) -> list[str]:
    return [CASE_PLACE.sub("", line).strip() for line in data.decode("utf-8", "replace").splitlines()]


def _check(genhost: str, directory: str) -> dict:
    """``{"refused": bool, "message": str}``: the errors if refused, else
    the warnings ("" if neither)."""
    completed = subprocess.run([genhost, "check", CASE_FILE], cwd=directory, stdin=subprocess.DEVNULL,
                               capture_output=True, check=False)
    lines = _messages(completed.stdout + completed.stderr)
    findings = [line for line in lines if "error: " in line or "warning: " in line]
    if completed.returncode == 0:
        return {"refused": False, "message": "; ".join(line for line in findings if "warning: " in line)}
    return {"refused": True,
            "message": "; ".join(findings or lines) or f"genhost check ended with status {completed.returncode}"}


def _run_bounded(argv: list[str], directory: str, timeout_s: float | None) -> tuple[int, bytes]:
    """(exit status, stderr) of a program run in ``directory``; raises
    subprocess.TimeoutExpired once it has been stopped after ``timeout_s``.
    Under a limit the program leads a process group of its own, and the
    whole group is killed: a wrapper script's children would otherwise keep
    its stderr open, and the case would wait for them after all. Without
    one it stays in the worker's group, where a Ctrl-C at the terminal
    reaches it."""
    posix = os.name == "posix" and timeout_s is not None
    process = subprocess.Popen(argv, cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=posix)
    try:
        _, stderr = process.communicate(timeout=timeout_s)
    except BaseException:  # over the limit, or the worker itself is stopping
        if posix:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        else:
            process.kill()
        process.communicate()
        raise
    return process.returncode, stderr


def _simulate(genhost: str, library: str, directory: str, timeout_s: float | None) -> dict:
    summary_path = os.path.join(directory, "summary.json")
    started = time.monotonic()
    # No -o: genhost then writes no CSV (nor soft-start log), and the
    # summary is all a case keeps.
    try:
        exit_status, stderr = _run_bounded([genhost, "simulate", library, CASE_FILE, "--summary-json", summary_path],
                                           directory, timeout_s)
    except subprocess.TimeoutExpired:
        return {"exit_status": None, "summary": None, "stderr": "",
                "timed_out_s": round(time.monotonic() - started, 3)}
    summary = None
    try:
        with open(summary_path, encoding="utf-8") as file:
            summary = json.load(file)
    except (OSError, ValueError):
        pass  # refused before it started, or died: the exit status and stderr say why
    return {
        "exit_status": exit_status,
        "summary": summary,
        "stderr": CASE_PLACE.sub("", stderr.decode("utf-8", "replace")).strip(),
    }


def run_case(scenario_text: str, genhost: str, library: str, timeout_s: float | None = None) -> dict:
    """``{"check": {"refused", "message"}, "exit_status": int or None,
    "summary": dict or None, "stderr": str, "timed_out_s": float (only if
    the run outlasted ``timeout_s`` and was stopped)}`` of one case. A case
    the check refuses is not simulated (no exit status). Its files live in a
    private directory that is gone when this returns."""
    with tempfile.TemporaryDirectory(prefix="generator-case-") as directory:
        with open(os.path.join(directory, CASE_FILE), "w", encoding="utf-8") as file:
            file.write(scenario_text)
        verdict = _check(genhost, directory)
        if verdict["refused"]:
            return {"check": verdict, "exit_status": None, "summary": None, "stderr": ""}
        return {"check": verdict, **_simulate(genhost, library, directory, timeout_s)}


def run_batch(scenario_texts: list[str], genhost: str, library: str, timeout_s: float | None) -> list[dict]:
    """``run_case`` of each scenario in turn: one task for several cases,
    so that the scheduler's and the client's work per task is shared."""
    return [run_case(text, genhost, library, timeout_s) for text in scenario_texts]


def tool_versions(genhost: str, library: str) -> dict:
    """``{"genhost": ..., "library": ...}``: the versions of what runs the
    cases, as the worker sees them (None where not found)."""
    try:
        completed = subprocess.run([genhost, "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                                   check=False, timeout=30)
        genhost_version = completed.stdout.decode("utf-8", "replace").strip() or None
    except (OSError, subprocess.TimeoutExpired):
        genhost_version = None
    library_version = None
    try:
        with open(library, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as data:
            found = _LIBRARY_VERSION.search(data)
            library_version = found.group(1).decode("ascii") if found else None
    except (OSError, ValueError):
        pass
    return {"genhost": genhost_version, "library": library_version}
