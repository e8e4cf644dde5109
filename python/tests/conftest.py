import os
import sys
from pathlib import Path

import pytest

TOP = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(Path(__file__).resolve().parent))


@pytest.fixture(scope="session")
def top() -> Path:
    return TOP


@pytest.fixture(scope="session")
def library() -> Path:
    path = Path(os.environ.get("GENERATOR_SLIP_LIBRARY", TOP / "build" / "linux" / "GENERATOR.so"))
    assert path.is_file(), f"build the module first ({path}): make build-linux"
    return path


@pytest.fixture(scope="session")
def genhost_program() -> Path:
    path = TOP / "build" / "linux" / "genhost"
    assert path.is_file(), f"build genhost first ({path}): make build-linux"
    return path


@pytest.fixture(scope="session")
def params_file() -> Path:
    return TOP / "examples" / "params.toml"


@pytest.fixture(scope="session")
def sequences(top):
    import replay_files
    return replay_files.load(top)


@pytest.fixture(params=["native", "redirect"])
def call_path(request, monkeypatch):
    """Both ways the package keeps the lines: the native half (Linux), and moving
    descriptor 1 around each call (where there is no native half)."""
    if request.param == "redirect":
        import generator_slip.native_calls
        monkeypatch.setattr(generator_slip.native_calls, "supported", lambda: False)
    return request.param
