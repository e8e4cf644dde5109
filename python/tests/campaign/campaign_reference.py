"""The rows a campaign must give, from a serial run of its cases in this
process, one after the other, without Dask."""
from __future__ import annotations

import csv
from pathlib import Path

from generator_slip.campaign.case_runner import run_case, tool_versions
from generator_slip.campaign.command import case_row, table_columns
from generator_slip.campaign.result_table import cell
from generator_slip.campaign.study import Study


def serial_rows(study: Study, genhost: str, library: str) -> dict[str, dict[str, str]]:
    columns = table_columns(study)
    versions = tool_versions(genhost, library)
    rows = {}
    for case in study.iter_cases():
        row = case_row(case, study, run_case(case.scenario_text, genhost, library), versions)
        rows[case.key] = {column: cell(row.get(column)) for column in columns}
    return rows


def table_rows(path: Path) -> list[dict[str, str]]:
    """Every row of a results.csv, in file order."""
    with open(path, newline="", encoding="utf-8") as file:
        return list(csv.DictReader(file))
