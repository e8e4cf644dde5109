"""Pictures of each kind from a table, gaps (cases without a figure) and
non-numeric values included; the heat-map kind is drawn by the cluster
tests from real runs."""
from __future__ import annotations

import numpy as np
import pytest

from generator_slip.campaign.command import table_columns
from generator_slip.campaign.pictures import draw_pictures, metric_figure
from generator_slip.campaign.result_table import cell
from generator_slip.campaign.study import load_study

from .campaign_support import write_study

PNG = b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize("body", [
    '[grid]\n"aero.wind_m_s" = [6.0, 8.0, 10.0]\n',                                   # a line
    '[grid]\n"time.method" = ["rk4", "heun"]\n',                                      # a line over names
    '[sample]\nn = 6\nseed = 2\n"generator.torque_lag_s" = {uniform = [0.02, 0.1]}\n'
    '"initial.brake" = {choice = ["on", "off"]}\n',                                 # scatters
])
def test_each_metric_gets_a_picture_with_gaps_for_cases_without_figures(tmp_path, body):
    study = load_study(write_study(tmp_path, body))
    rows = []
    for index, case in enumerate(study.cases()):
        row = {column: "" for column in table_columns(study)}
        row.update({key: cell(value) for key, value in case.values.items()}, case=case.key)
        row.update({metric: "" if index == 1 else repr(-1000.0 * (index + 1)) for metric in study.metrics})
        rows.append(row)
    written = draw_pictures(study, rows, tmp_path)
    assert [p.name for p in written] == [f"{metric}.png" for metric in study.metrics]
    assert all(p.read_bytes().startswith(PNG) for p in written)
    assert not list(tmp_path.glob("*.partial"))


HEAT_MAP = '[grid]\n"generator.softstart_torque_pu" = [0.15, 0.25]\n"aero.wind_m_s" = [6.0, 8.0]\n' \
           '[metrics]\ncolumns = ["peak_shaft_torque_nm"]\n'


def test_a_heat_map_of_cases_all_outside_the_range_does_not_claim_its_scale_from_cases_in_range(tmp_path):
    study = load_study(write_study(tmp_path, HEAT_MAP))
    rows = [{**{key: cell(value) for key, value in case.values.items()}, "case": case.key,
             "peak_shaft_torque_nm": repr(-1.0e6 * (index + 1)), "status": "ok-outside-range"}
            for index, case in enumerate(study.cases())]
    figure = metric_figure(study, rows, "peak_shaft_torque_nm")
    assert figure.axes[0].images[0].get_clim() == (-4000.0, -1000.0)
    assert figure.axes[-1].get_ylabel() == "peak shaft torque, kN m (low-speed shaft)"


@pytest.mark.parametrize("outside_case", [None, "4"])
def test_a_heat_map_takes_its_colours_from_cases_in_range_and_marks_the_others(tmp_path, outside_case):
    study = load_study(write_study(tmp_path, HEAT_MAP))
    rows = []
    for index, case in enumerate(study.cases()):
        outside = case.key == outside_case
        rows.append({**{key: cell(value) for key, value in case.values.items()}, "case": case.key,
                     # The case outside the range has a figure far beyond the others'.
                     "peak_shaft_torque_nm": repr(-9.0e6 if outside else -1.0e6 - 1.0e5 * index),
                     "status": "ok-outside-range" if outside else "ok"})
    figure = metric_figure(study, rows, "peak_shaft_torque_nm")
    heat_map = figure.axes[0].images[0]
    low, high = heat_map.get_clim()
    # In kN m; the outside case's -9000 kN m neither sets the scale nor gets a colour.
    assert (low, high) == ((-1200.0, -1000.0) if outside_case else (-1300.0, -1000.0))
    assert np.isnan(heat_map.get_array().filled(np.nan)).sum() == (1 if outside_case else 0)
    legend_texts = [text.get_text() for legend in figure.legends for text in legend.get_texts()]
    assert legend_texts == (["outside the model's range (ok-outside-range)"] if outside_case else [])
    bar_label = figure.axes[-1].get_ylabel()
    assert bar_label.startswith("peak shaft torque, kN m") and ("cases in range" in bar_label) == bool(outside_case)
    cell_texts = {text.get_text() for text in figure.axes[0].texts}
    assert ("-9000" if outside_case else "-1300") in cell_texts
    assert not any("e+" in text for text in cell_texts)
