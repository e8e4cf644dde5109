"""docs/campaigns.md shows the example study as it is in examples/, and
every study it shows is one the campaign accepts."""
from __future__ import annotations

import re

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
