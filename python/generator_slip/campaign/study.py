"""A study file: the base scenario, what varies ([grid], [sample]) and what
goes into the result table ([metrics]), checked whole before anything runs.

    scenario = "startup.toml"          # relative to the study file
    [grid]                             # the full cartesian product
    "generator.softstart_torque_pu" = [0.15, 0.25, 0.35]
    "aero.wind_m_s" = [6.0, 8.0, 10.0]
    [sample]                           # n random cases per grid case
    n = 20
    seed = 1
    "generator.torque_lag_s" = {normal = [0.05, 0.01], bounds = [0.02, 0.1]}
    [metrics]
    columns = ["peak_shaft_torque_nm", "final_slip"]
"""
from __future__ import annotations

import datetime
import itertools
import math
import random
import tomllib
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Iterator

from .distributions import DISTRIBUTIONS, Choice, Normal, Uniform, parse_distribution
from .errors import StudyError
from .metrics import DEFAULT_METRICS, METRICS
from .scenario_keys import STEADY_WIND_KEY, WIND_TABLE_KEY, check_key, scenario_keys, type_problem, with_values
from ..toml_text import dumps as toml_text


@dataclass(frozen=True)
class Case:
    """One scenario of the campaign. ``key`` names it in the result table;
    it is its position in the study, so a rerun of the same study gives the
    same key to the same case."""
    key: str
    values: dict[str, Any]
    scenario_text: str


@dataclass(frozen=True)
class Study:
    path: Path
    text: bytes                 # the study file as read, kept in DIR/study.toml
    scenario_path: Path
    scenario_text: bytes        # the base scenario as read
    scenario: dict
    grid: dict[str, list]
    sample_n: int
    sample_seed: int | None
    sample: dict[str, Uniform | Normal | Choice]
    metrics: tuple[str, ...]

    @property
    def varied_keys(self) -> list[str]:
        return list(self.grid) + list(self.sample)

    @property
    def case_count(self) -> int:
        """The number of cases, known without making any."""
        return math.prod(len(values) for values in self.grid.values()) * self.sample_n

    def iter_cases(self) -> Iterator[Case]:
        """The grid's cartesian product (its first key varying slowest),
        each with ``sample_n`` draws of the sample in turn, made one at a
        time: a large study never holds its cases in memory."""
        rng = random.Random(self.sample_seed)
        width = len(str(self.case_count))
        number = 0
        for point in itertools.product(*self.grid.values()):
            for _ in range(self.sample_n):
                values = dict(zip(self.grid, point))
                values.update((key, dist.draw(rng)) for key, dist in self.sample.items())
                number += 1
                yield Case(str(number).zfill(width), values, toml_text(with_values(self.scenario, values)))

    def cases(self) -> list[Case]:
        """Every case, in study order (for studies small enough to hold)."""
        return list(self.iter_cases())


def _read_toml(path: Path, what: str) -> tuple[bytes, dict]:
    try:
        data = path.read_bytes()
    except OSError as error:
        raise StudyError(f"{what} {path}: cannot be read ({error.strerror})") from None
    try:
        return data, tomllib.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, tomllib.TOMLDecodeError) as error:
        raise StudyError(f"{what} {path}: not valid TOML: {error}") from None


def _flatten(table: dict, is_leaf, prefix: str = "") -> dict[str, Any]:
    """Dotted keys from both spellings: ``"a.b" = ...`` and ``a.b = ...``."""
    flat: dict[str, Any] = {}
    for name, value in table.items():
        key = prefix + name
        found = (_flatten(value, is_leaf, key + ".") if isinstance(value, dict) and not is_leaf(value)
                 else {key: value})
        for spelled in found:
            if spelled in flat:
                # One key spelled both ways (quoted and dotted): TOML reads
                # them as two, and one list would be dropped unseen.
                raise StudyError(f"{spelled!r} is given twice (once quoted, once as dotted keys); give it once")
        flat.update(found)
    return flat


def _read_grid(table: Any, keys: dict[str, Any]) -> dict[str, list]:
    if not isinstance(table, dict):
        raise StudyError("[grid] must be a table of key = [values]")
    grid = _flatten(table, lambda value: False)
    if not grid:
        raise StudyError("[grid] is empty: give at least one key with a list of values")
    for key, values in grid.items():
        template = check_key(keys, key, "[grid]")
        if not isinstance(values, list) or not values:
            raise StudyError(f"grid {key!r}: give a non-empty array of values, found {values!r}")
        for value in values:
            problem = type_problem(template, value)
            if problem:
                raise StudyError(f"grid {key!r}: value {value!r}: {problem}")
        duplicates = [v for i, v in enumerate(values) if v in values[:i]]
        if duplicates:
            raise StudyError(f"grid {key!r}: {duplicates[0]!r} is listed twice")
    return grid


def _read_sample(table: Any, keys: dict[str, Any]) -> tuple[int, int, dict]:
    if not isinstance(table, dict):
        raise StudyError("[sample] must be a table with n, seed and key = {distribution}")
    table = dict(table)
    n = table.pop("n", None)
    seed = table.pop("seed", None)
    if not isinstance(n, int) or isinstance(n, bool) or n < 1:
        raise StudyError(f"[sample] needs n, the number of cases, a whole number of 1 or more; found {n!r}")
    if seed is None:
        raise StudyError("[sample] needs a seed (a whole number), so that every run of the study draws the same cases")
    if not isinstance(seed, int) or isinstance(seed, bool):
        raise StudyError(f"[sample] seed must be a whole number, found {seed!r}")
    definitions = _flatten(table, lambda value: any(name in value for name in DISTRIBUTIONS))
    if not definitions:
        raise StudyError("[sample] varies nothing: give key = {uniform = [low, high]} (or normal, choice)")
    return n, seed, {key: parse_distribution(key, definition, check_key(keys, key, "[sample]")) for key, definition in definitions.items()}


def _read_metrics(table: Any) -> tuple[str, ...]:
    if table is None:
        return DEFAULT_METRICS
    if not isinstance(table, dict) or set(table) != {"columns"}:
        raise StudyError("[metrics] takes one key, columns = [names]")
    columns = table["columns"]
    if not isinstance(columns, list) or not columns or not all(isinstance(c, str) for c in columns):
        raise StudyError("[metrics] columns must be a non-empty array of names")
    for name in columns:
        if name not in METRICS:
            raise StudyError(f"[metrics] has no metric {name!r}; valid: {', '.join(METRICS)}")
    if len(set(columns)) != len(columns):
        raise StudyError("[metrics] names a column twice")
    return tuple(columns)


def _refuse_foreign_values(node: Any, path: Path, key: str = "") -> None:
    """A date or time in the base scenario: TOML has them, genhost's
    scenarios have none, and a case could not be written with one."""
    if isinstance(node, dict):
        for name, value in node.items():
            _refuse_foreign_values(value, path, f"{key}.{name}" if key else name)
    elif isinstance(node, list):
        for index, value in enumerate(node):
            _refuse_foreign_values(value, path, f"{key}.{index}")
    elif isinstance(node, (datetime.date, datetime.time)):
        raise StudyError(f"base scenario {path}: {key} = {node.isoformat()} is a date or time, which no "
                         "scenario key takes; give a number or a string")


def load_study(path: str | Path) -> Study:
    """The study at ``path`` with its base scenario, every key and value
    checked; raises StudyError naming the first problem."""
    path = Path(path)
    text, document = _read_toml(path, "study")
    unknown = set(document) - {"scenario", "grid", "sample", "metrics"}
    if unknown:
        raise StudyError(f"study {path}: unknown entr{'ies' if len(unknown) > 1 else 'y'} "
                         f"{', '.join(sorted(unknown))}; a study has scenario, [grid], [sample] and [metrics]")
    if not isinstance(document.get("scenario"), str):
        raise StudyError(f"study {path}: give the base scenario, scenario = \"path.toml\" (relative to the study)")
    scenario_path = (path.parent / document["scenario"])
    scenario_text, scenario = _read_toml(scenario_path, "base scenario")
    _refuse_foreign_values(scenario, scenario_path)
    keys = scenario_keys(scenario)
    grid = _read_grid(document["grid"], keys) if "grid" in document else {}
    n, seed, sample = _read_sample(document["sample"], keys) if "sample" in document else (1, None, {})
    if not grid and not sample:
        raise StudyError(f"study {path}: nothing varies; give a [grid] or a [sample]")
    both = set(grid) & set(sample)
    if both:
        raise StudyError(f"study {path}: {sorted(both)[0]!r} is in both [grid] and [sample]")
    if {STEADY_WIND_KEY, WIND_TABLE_KEY} <= set(grid) | set(sample):
        raise StudyError(f"study {path}: {STEADY_WIND_KEY} is the short form of {WIND_TABLE_KEY}; vary one of them")
    return Study(path, text, scenario_path, scenario_text, scenario, grid, n, seed, sample,
                 _read_metrics(document.get("metrics")))
