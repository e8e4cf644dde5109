"""The generator_slip command line."""
import csv
import json
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

from generator_slip import probe_ratings, steady_curve
from generator_slip.cli import main


def test_ratings_json_are_the_probes(params_file, library, capsys):
    assert main(["ratings", str(params_file), "--library", str(library), "--json"]) == 0
    shown = json.loads(capsys.readouterr().out)
    ratings = probe_ratings(params_file, library)
    assert shown == {"rated_torque_nm": ratings.rated_torque_nm, "rated_slip": ratings.rated_slip,
                     "synchronous_speed_rad_s": ratings.synchronous_speed_rad_s}


def test_curve_csv_is_the_steady_curve(params_file, library, tmp_path):
    target = tmp_path / "curve.csv"
    done = subprocess.run([sys.executable, "-m", "generator_slip", "curve", str(params_file), "--points", "9",
                           "--library", str(library), "-o", str(target)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""  # not even the soft-start line of the cut-in
    with open(target) as stream:
        rows = list(csv.DictReader(stream))
    curve = steady_curve(params_file, points=9, library=library)
    from generator_slip.physics import STEADY_CURVE_COLUMNS
    assert list(rows[0]) == list(STEADY_CURVE_COLUMNS)
    for name in STEADY_CURVE_COLUMNS:
        ours = getattr(curve, name)
        assert np.array_equal(np.array([float(r[name]) for r in rows]).astype(ours.dtype), ours,
                              equal_nan=ours.dtype != bool), name


def test_curve_csv_is_genhost_curves_byte_for_byte(top, library, genhost_program, tmp_path):
    for source in ("params.toml", "reconnect.toml"):
        ours, theirs = tmp_path / f"ours-{source}.csv", tmp_path / f"genhost-{source}.csv"
        scenario = str(top / "examples" / source)
        assert main(["curve", scenario, "--library", str(library), "-o", str(ours)]) == 0
        done = subprocess.run([str(genhost_program), "curve", str(library), scenario, "-o", str(theirs)],
                              capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        assert ours.read_bytes() == theirs.read_bytes(), source


def test_bad_input_is_status_2(tmp_path, library, capsys):
    assert main(["ratings", str(tmp_path / "missing.toml"), "--library", str(library)]) == 2
    assert "missing.toml: cannot read" in capsys.readouterr().err


def test_example_study_writes_its_picture(top, library, tmp_path):
    target = tmp_path / "study.png"
    done = subprocess.run([sys.executable, str(top / "examples" / "python" / "startup_study.py"), str(target)],
                          capture_output=True, text=True, timeout=120,
                          env={**os.environ, "GENERATOR_SLIP_LIBRARY": str(library)})
    assert done.returncode == 0, done.stderr
    assert "softstarter" not in done.stdout
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["study.png"]


def test_example_study_keeps_its_legends_off_the_traces(top):
    # Loaded as a module: its drawing, given two runs that fill each panel's whole width.
    import importlib.util
    import numpy as np
    found = importlib.util.spec_from_file_location("startup_study", top / "examples" / "python" / "startup_study.py")
    study = importlib.util.module_from_spec(found)
    found.loader.exec_module(study)
    time = np.linspace(0.0, 20.0, 201)
    runs = {name: {"time_s": time, "shaft_speed_rad_s": np.linspace(1.0, 1.8, 201) * scale,
                   "torque_nm": np.linspace(0.0, -4e5, 201) * scale} for name, scale in (("a", 1.0), ("b", 0.9))}
    figure = study.draw(runs, {"gearbox_ratio": 90.0, "synchronous_speed_rpm": 1500.0})
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    renderer = FigureCanvasAgg(figure).get_renderer()
    figure.draw(renderer)  # lays the panels out as savefig does
    for axis in figure.axes:
        legend = axis.get_legend().get_window_extent(renderer)
        panel = axis.get_window_extent(renderer)
        assert legend.x0 >= panel.x1, f"the legend of '{axis.get_ylabel()}' lies on its panel"
        assert legend.x1 <= figure.bbox.x1, "the legend is cut off by the figure's edge"


def test_curve_refuses_to_overwrite_its_input(params_file, library, tmp_path, capsys):
    parameters = tmp_path / "params.toml"
    parameters.write_bytes(params_file.read_bytes())
    assert main(["curve", str(parameters), "--library", str(library), "-o", str(parameters)]) == 2
    assert "is the input" in capsys.readouterr().err
    assert parameters.read_bytes() == params_file.read_bytes()


# How an output can name an input or the other output: each spelling of one file.
ALIASES = [
    ("the parameter file through ./", lambda d: ("-o", "./params.toml")),
    ("the parameter file through a symbolic link", lambda d: ("-o", _link(d, "link.csv", "params.toml"))),
    ("the parameter file through a hard link", lambda d: ("-o", _hard_link(d, "hard.csv", "params.toml"))),
    ("the module as the CSV", lambda d: ("-o", "lib/GENERATOR.so")),
    ("the module as the picture", lambda d: ("--plot", "../" + d.name + "/lib/GENERATOR.so")),
    ("the native half as the picture", lambda d: ("--plot", "lib/generator_slip_calls.so")),
    ("the two outputs one file", lambda d: ("-o", "out.csv", "--plot", "./lib/../out.csv")),
]


def _link(folder, name, target):
    os.symlink(target, folder / name)
    return name


def _hard_link(folder, name, target):
    os.link(folder / target, folder / name)
    return name


@pytest.mark.parametrize("name, alias", ALIASES, ids=[a[0] for a in ALIASES])
def test_curve_never_writes_over_what_it_reads(params_file, library, tmp_path, capsys, monkeypatch, name, alias):
    # Inputs in a folder of their own: the parameter file, the module and the native half.
    (tmp_path / "lib").mkdir()
    (tmp_path / "params.toml").write_bytes(params_file.read_bytes())
    for source in (library, library.parent / "generator_slip_calls.so"):
        shutil.copy(source, tmp_path / "lib" / source.name)
    before = {p: p.read_bytes() for p in tmp_path.rglob("*") if p.is_file()}
    monkeypatch.chdir(tmp_path)
    status = main(["curve", "params.toml", "--library", "lib/GENERATOR.so", "--points", "5", *alias(tmp_path)])
    assert status == 2
    assert "generator_slip curve: the output" in capsys.readouterr().err
    assert {p: p.read_bytes() for p in before} == before
    assert not (tmp_path / "out.csv").exists()


def test_curve_picture(params_file, library, tmp_path):
    target = tmp_path / "curve.png"
    assert main(["curve", str(params_file), "--library", str(library), "-o", str(tmp_path / "c.csv"),
                 "--plot", str(target), "--points", "21"]) == 0
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["c.csv", "curve.png"]
