"""The generator_slip command line."""
import csv
import os
import json
import subprocess
import sys

import numpy as np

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


def test_curve_refuses_to_overwrite_its_input(params_file, library, tmp_path, capsys):
    parameters = tmp_path / "params.toml"
    parameters.write_bytes(params_file.read_bytes())
    assert main(["curve", str(parameters), "--library", str(library), "-o", str(parameters)]) == 2
    assert "must not be the parameter file" in capsys.readouterr().err
    assert parameters.read_bytes() == params_file.read_bytes()


def test_curve_picture(params_file, library, tmp_path):
    target = tmp_path / "curve.png"
    assert main(["curve", str(params_file), "--library", str(library), "-o", str(tmp_path / "c.csv"),
                 "--plot", str(target), "--points", "21"]) == 0
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["c.csv", "curve.png"]
