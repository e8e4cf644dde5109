"""Running the real OpenFAST on scratch copies of the shared decks.

Nothing is ever written under the shared client: every case is copied to a
work directory first, its module path and input file rewritten there. A
run is an argument list, never a shell line; file names come from the
decks and from this project, not from outside.
"""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
import tomllib
from dataclasses import dataclass
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "python"))
from generator_slip import toml_text  # noqa: E402  the project's one TOML writer

SKIPPED = 77


def find_client(source_dir: Path = REPO) -> Path | None:
    """../shared/openfast beside the checkout (CI), else /work/shared/openfast."""
    for candidate in (source_dir.parent / "shared" / "openfast", Path("/work/shared/openfast")):
        if (candidate / "bin" / "openfast").is_file() and (candidate / "deck").is_dir():
            return candidate.resolve()
    return None


def client_or_skip(what: str) -> Path:
    client = find_client()
    if client is None:
        print(f"{what}: skipped: no OpenFAST client in {REPO.parent / 'shared' / 'openfast'} or /work/shared/openfast")
        sys.exit(SKIPPED)
    return client


def set_value(path: Path, key: str, value: str) -> None:
    """Rewrites the value of the deck line `VALUE  KEY - comment`."""
    text = path.read_text()
    pattern = re.compile(r"^(\s*)(\"[^\"]*\"|\S+)(\s+" + re.escape(key) + r"\b)", re.MULTILINE)
    new, count = pattern.subn(lambda m: m.group(1) + value + m.group(3), text, count=1)
    if count != 1:
        raise RuntimeError(f"no {key} line in {path}")
    path.write_text(new)


def copy_tree(source: Path, target: Path) -> None:
    if target.exists():
        shutil.rmtree(target)
    shutil.copytree(source, target)
    for root, dirs, files in os.walk(target):
        for name in dirs + files:
            os.chmod(Path(root) / name, 0o755 if name in dirs else 0o644)


def module_input(case_toml: Path, generator_file: Path, target: Path) -> None:
    """The module's input: the [generator] table of one of this project's
    parameter files, with the case's own switches, events and bridge."""
    case = tomllib.loads(case_toml.read_text())
    document = {"generator": tomllib.loads(generator_file.read_text())["generator"]}
    for key in ("initial", "event", "bridge"):
        if key in case:
            document[key] = case[key]
    target.write_text(toml_text.dumps(document))


@dataclass
class Run:
    directory: Path
    fst: str
    returncode: int
    console: str

    @property
    def ended_normally(self) -> bool:
        return self.returncode == 0 and "OpenFAST terminated normally" in self.console

    def out(self) -> dict:
        return read_out(self.directory / (Path(self.fst).stem + ".out"))


def run_openfast(directory: Path, fst: str, client: Path, wine_prefix: Path | None = None,
                 timeout: float = 600.0) -> Run:
    """Linux `openfast`, or `openfast.exe` under wine when a prefix is given
    (the .fst relative: the Windows build takes a leading / for a switch)."""
    if wine_prefix is None:
        command = [str(client / "bin" / "openfast"), fst]
        environment = None
    else:
        command = ["wine", str(client / "bin" / "openfast.exe"), fst]
        environment = dict(os.environ, WINEPREFIX=str(wine_prefix), WINEDEBUG="-all",
                           WINEDLLOVERRIDES="mscoree,mshtml=")
    done = subprocess.run(command, cwd=directory, capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, env=environment)
    console = done.stdout + done.stderr
    (directory / (Path(fst).stem + ".console.txt")).write_text(console)
    return Run(directory, fst, done.returncode, console)


def read_out(path: Path) -> dict:
    """An OpenFAST text output (LF or CR LF): columns by name, as float64."""
    lines = path.read_text().splitlines()
    head = next(i for i, line in enumerate(lines) if line.startswith("Time"))
    names = [n.strip() for n in lines[head].split("\t")]
    rows = [[float(x) for x in line.split("\t")] for line in lines[head + 2:] if line.strip()]
    table = np.array(rows, dtype=float).reshape(-1, len(names))
    return {name: table[:, k] for k, name in enumerate(names)}


def read_reference(path: Path) -> dict:
    """The r-test reference columns: a comment line, names, units, rows."""
    lines = [line for line in path.read_text().splitlines() if not line.startswith("#")]
    names = lines[0].split()
    rows = [[float(x) for x in line.split()] for line in lines[2:] if line.strip()]
    table = np.array(rows, dtype=float)
    return {name: table[:, k] for k, name in enumerate(names)}
