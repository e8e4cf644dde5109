"""DIR/<metric>.png: each metric of the result table against what varied.

A grid of one key gives a line, of two a heat map, of three or more a heat
map of the first two per combination of the others; a study with a [sample]
gives a scatter of the metric against each varied key. Cases that did not
end ok have no figure and show as gaps.

Drawn through matplotlib's Agg canvas directly, so the pictures need no
display and leave the caller's pyplot state alone.
"""
from __future__ import annotations

import itertools
import math
import os
from pathlib import Path

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from matplotlib.patches import Patch, Rectangle
from matplotlib.ticker import MaxNLocator, ScalarFormatter

from .metrics import display
from .outcome import OK_OUTSIDE_RANGE
from .result_table import STATUS_COLUMN, cell
from .study import Study

# Cases outside the model's range keep their figure in the table, but not
# the colours: the colour scale comes from the cases in range, and theirs
# are greyed and hatched.
_OUTSIDE_FILL = "#d9d9d9"
_OUTSIDE_HATCH = "////"
_OUTSIDE_LABEL = "outside the model's range (ok-outside-range)"

_MAX_PANELS = 16
# A heat map writes each cell's figure into it up to this many cells a
# panel, and labels up to this many ticks an axis: beyond, the figures
# would overlap and the drawing of a large study take minutes.
_MAX_LABELLED_CELLS = 400
_MAX_ACROSS_TICKS = 6     # side by side along a panel's bottom, 3.6 inches wide
_MAX_UP_TICKS = 12
_DPI = 110


def _outside(row: dict) -> bool:
    return row.get(STATUS_COLUMN) == OK_OUTSIDE_RANGE


def _plain_ticks(axis) -> None:
    """Round ticks without an offset or a power of ten beside the axis."""
    formatter = ScalarFormatter(useOffset=False)
    formatter.set_scientific(False)
    axis.set_major_formatter(formatter)
    axis.set_major_locator(MaxNLocator(nbins=6, steps=[1, 2, 2.5, 5, 10]))


def _outside_legend(figure) -> None:
    """The legend entry of the marked cases, in a strip kept free below
    the panels, off the data."""
    strip = 0.35 / figure.get_size_inches()[1]  # about a line of text, in parts of the height
    figure.get_layout_engine().set(rect=(0.0, strip, 1.0, 1.0 - strip))
    figure.legend(handles=[Patch(facecolor=_OUTSIDE_FILL, hatch=_OUTSIDE_HATCH, edgecolor="0.45",
                                 label=_OUTSIDE_LABEL)], loc="lower center", bbox_to_anchor=(0.5, 0.0),
                  fontsize=8, frameon=False)


def _cell_text(value: float, scale: float) -> str:
    """A heat map cell's figure: three significant digits, whole numbers
    without a power of ten (-3404, not -3.4e+03), and 0 for what is below a
    thousandth of the map's ``scale`` (its largest magnitude), where the
    digits would be the integration's noise (4.8e-39 rad/s)."""
    if abs(value) < 1e-3 * scale:
        return "0"
    text = f"{value:.3g}"
    if "e" in text and 1.0 <= abs(value) < 1e6:
        text = f"{value:.0f}"
    return text


def _value_ticks(set_ticks, values: list, most: int) -> None:
    """Ticks at the grid's values, every one while there are up to ``most``
    (and always up to 8, the grids people write by hand), else evenly
    spaced among them."""
    every = 1 if len(values) <= max(most, 8) else math.ceil(len(values) / most)
    positions = range(0, len(values), every)
    set_ticks(positions, [cell(values[p]) for p in positions], fontsize=8)


def _number(text: str) -> float:
    try:
        return float(text)
    except ValueError:
        return math.nan


def _is_number(value) -> bool:
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _save(figure, path: Path) -> Path:
    FigureCanvasAgg(figure)
    partial = path.with_name(path.name + ".partial")
    figure.savefig(partial, format="png", dpi=_DPI)
    os.replace(partial, path)
    return path


def _line(study: Study, rows: list[dict], metric: str, figure) -> None:
    key, values = next(iter(study.grid.items()))
    label, factor = display(metric)
    by_value = {row[key]: (_number(row[metric]) * factor, _outside(row)) for row in rows}
    points = [by_value.get(cell(v), (math.nan, False)) for v in values]
    ys = [y for y, _ in points]
    axes = figure.add_subplot()
    xs = values if all(_is_number(v) for v in values) else list(range(len(values)))
    axes.plot(xs, ys, marker="o")
    outside = [(x, y) for x, (y, out) in zip(xs, points) if out]
    if outside:
        axes.scatter(*zip(*outside), s=90, marker="s", facecolor=_OUTSIDE_FILL, edgecolor="0.45",
                     hatch=_OUTSIDE_HATCH, zorder=3)
        _outside_legend(figure)
    if xs is not values:
        axes.set_xticks(range(len(values)), [cell(v) for v in values], rotation=30, ha="right")
    axes.set_xlabel(key)
    axes.set_ylabel(label)
    _plain_ticks(axes.yaxis)
    axes.grid(True, alpha=0.3)


def _heat_maps(study: Study, rows: list[dict], metric: str, figure) -> None:
    (row_key, row_values), (column_key, column_values), *rest = study.grid.items()
    rest_keys = [key for key, _ in rest]
    panels = list(itertools.product(*(values for _, values in rest))) or [()]
    label, factor = display(metric)
    table = {tuple(row[k] for k in study.grid): (_number(row[metric]) * factor, _outside(row)) for row in rows}
    grids, masks = [], []
    for panel in panels:
        grid = np.full((len(row_values), len(column_values)), np.nan)
        outside = np.zeros(grid.shape, dtype=bool)
        for i, r in enumerate(row_values):
            for j, c in enumerate(column_values):
                grid[i, j], outside[i, j] = table.get((cell(r), cell(c), *(cell(v) for v in panel)), (np.nan, False))
        grids.append(grid)
        masks.append(outside)
    inside = np.concatenate([g[np.isfinite(g) & ~m] for g, m in zip(grids, masks)]) if grids else np.array([])
    scale_from_inside = bool(inside.size)
    if not scale_from_inside:  # no case in range: the scale from all there are
        inside = np.concatenate([g[np.isfinite(g)] for g in grids]) if grids else np.array([])
    low, high = (inside.min(), inside.max()) if inside.size else (0.0, 1.0)
    scale = max(abs(low), abs(high))
    any_outside = any(m.any() for m in masks)
    # A generator's torque is negative: where every value is, the colours
    # run by magnitude, so that the bright cells are the large ones.
    colours = "viridis_r" if high <= 0.0 else "viridis"
    columns = min(math.ceil(math.sqrt(len(panels))), 4)
    figure_rows = math.ceil(len(panels) / columns)
    figure.set_size_inches(3.6 * columns + 1.2, 3.0 * figure_rows + 0.8)
    image = None
    for index, (panel, grid, outside) in enumerate(zip(panels, grids, masks)):
        axes = figure.add_subplot(figure_rows, columns, index + 1)
        image = axes.imshow(np.where(outside, np.nan, grid), origin="lower", aspect="auto", cmap=colours,
                            vmin=low, vmax=high)
        for i, j in zip(*np.nonzero(outside)):
            axes.add_patch(Rectangle((j - 0.5, i - 0.5), 1, 1, facecolor=_OUTSIDE_FILL, hatch=_OUTSIDE_HATCH,
                                     edgecolor="0.45", linewidth=0))
        _value_ticks(axes.set_xticks, column_values, _MAX_ACROSS_TICKS)
        _value_ticks(axes.set_yticks, row_values, _MAX_UP_TICKS)
        axes.set_xlabel(column_key, fontsize=8)
        axes.set_ylabel(row_key, fontsize=8)
        if rest_keys:
            axes.set_title(", ".join(f"{k} = {cell(v)}" for k, v in zip(rest_keys, panel)), fontsize=9)
        for i in range(grid.shape[0] if grid.size <= _MAX_LABELLED_CELLS else 0):
            for j in range(grid.shape[1]):
                if np.isfinite(grid[i, j]):
                    share = min(max((grid[i, j] - low) / (high - low), 0.0), 1.0) if high > low else 0.0
                    bright = outside[i, j] or (1.0 - share if colours == "viridis_r" else share) > 0.6
                    axes.text(j, i, _cell_text(grid[i, j], scale), ha="center", va="center", fontsize=7,
                              color="black" if bright else "white",
                              bbox=dict(facecolor=_OUTSIDE_FILL, edgecolor="none", pad=1) if outside[i, j] else None)
    bar = figure.colorbar(image, ax=figure.axes, label=label + (" (cases in range)" if any_outside and scale_from_inside else ""),
                          shrink=0.9)
    _plain_ticks(bar.ax.yaxis)
    if any_outside:
        _outside_legend(figure)


def _scatter(study: Study, rows: list[dict], metric: str, figure) -> None:
    keys = study.varied_keys
    columns = min(len(keys), 4)
    figure_rows = math.ceil(len(keys) / columns)
    figure.set_size_inches(4.0 * columns, 3.4 * figure_rows + 0.4)
    label, factor = display(metric)
    ys = np.array([_number(row[metric]) * factor for row in rows])
    outside = np.array([_outside(row) for row in rows], dtype=bool)
    for index, key in enumerate(keys):
        axes = figure.add_subplot(figure_rows, columns, index + 1)
        texts = [row[key] for row in rows]
        xs = [_number(t) for t in texts]
        if any(math.isnan(x) and t for x, t in zip(xs, texts)):
            labels = sorted(set(texts))
            xs = [labels.index(t) for t in texts]
            axes.set_xticks(range(len(labels)), labels, rotation=30, ha="right", fontsize=8)
        xs = np.array(xs, dtype=float)
        axes.scatter(xs[~outside], ys[~outside], s=12)
        if outside.any():
            axes.scatter(xs[outside], ys[outside], s=18, marker="s", facecolor=_OUTSIDE_FILL, edgecolor="0.45",
                         hatch=_OUTSIDE_HATCH, linewidth=0.5)
        axes.set_xlabel(key)
        if index % columns == 0:
            axes.set_ylabel(label)
        _plain_ticks(axes.yaxis)
        axes.grid(True, alpha=0.3)
    if outside.any():
        _outside_legend(figure)


def metric_figure(study: Study, rows: list[dict], metric: str) -> Figure:
    """The picture of one metric of the study, from the rows of its cases."""
    if study.sample:
        draw = _scatter
    elif len(study.grid) == 1:
        draw = _line
    elif math.prod(len(values) for values in list(study.grid.values())[2:]) <= _MAX_PANELS:
        draw = _heat_maps
    else:
        draw = _scatter
    figure = Figure(figsize=(6.4, 4.4), layout="constrained")
    draw(study, rows, metric, figure)
    figure.suptitle(f"{display(metric)[0]}: {study.path.name}", fontsize=10)
    return figure


def draw_pictures(study: Study, rows: list[dict], out: Path) -> list[Path]:
    """One PNG per metric of the study, from the rows of its cases."""
    if not rows:
        return []
    return [_save(metric_figure(study, rows, metric), out / f"{metric}.png") for metric in study.metrics]
