"""docs/campaigns.md shows the example study as it is in examples/, every
study it shows is one the campaign accepts, and the shipped study ends as
the docs say, most of its cases in the model's range."""
from __future__ import annotations

import io
import re

from generator_slip.campaign.command import run_campaign
from generator_slip.campaign.study import load_study

from .campaign_support import SOURCE_TREE, STARTUP_SCENARIO

DOCS = (SOURCE_TREE / "docs" / "campaigns.md").read_text()
EXAMPLE = SOURCE_TREE / "examples" / "brake_study.toml"


def write_study_text(path, text: str):
    path.write_text(text)
    return path


def _without_comments(text: str) -> list[str]:
    return [line.split("#", 1)[0].rstrip() for line in text.splitlines() if line.split("#", 1)[0].strip()]


def test_the_docs_show_the_example_study_as_it_is():
    block = re.search(r"The study, `examples/brake_study.toml`.*?```toml\n(.*?)```", DOCS, re.S).group(1)
    assert _without_comments(block) == _without_comments(EXAMPLE.read_text())


def test_every_study_the_docs_show_is_accepted_on_the_start_up_scenario(tmp_path):
    blocks = re.findall(r"```toml\n(.*?)```", DOCS, re.S)
    assert len(blocks) >= 2
    for index, block in enumerate(blocks):
        text = re.sub(r'^scenario = ".*?"', f'scenario = "{STARTUP_SCENARIO}"', block, flags=re.M)
        study = load_study(write_study_text(tmp_path / f"study{index}.toml", text))
        assert study.cases()


def test_the_shipped_study_mostly_stays_in_range_as_the_docs_say(tmp_path, genhost, library):
    log = io.StringIO()
    status = run_campaign(load_study(EXAMPLE), tmp_path / "out", genhost, library, None, 2, io.StringIO(), log)
    assert status == 0, log.getvalue()
    counts = re.search(r"It ends with `(\d+) ok, (\d+) ok-outside-range`", DOCS)
    in_range, outside = int(counts.group(1)), int(counts.group(2))
    assert in_range > outside
    assert f"cases in {tmp_path / 'out' / 'results.csv'}: {in_range} ok, {outside} ok-outside-range\n" in log.getvalue()
    assert (tmp_path / "out" / "lowest_rotor_speed_rad_s.png").is_file()
