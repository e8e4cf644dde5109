"""Each Generator holds a private module copy: independent states, fresh after close, nothing left behind."""
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

from generator_slip import Generator, GeneratorClosedError, load_parameters


def _variants(params_file):
    base = load_parameters(params_file)
    return [
        base,
        dict(base, softstart_torque_pu=0.5, torque_lag_s=0.02, softstart_time_s=0.05),
        dict(base, gearbox_ratio=80.0, synchronous_speed_rpm=1000.0, rated_speed_rpm=1012.0, brake_lag_s=0.2),
    ]


def _calls():
    # Through synchronous speed for all three variants, a switch-off and
    # reconnection, the brake on, and repeated calls within steps.
    n = np.arange(600)
    time = np.repeat(n * 0.002, 2)[: 600]
    speed = np.linspace(1.0, 2.2, 600)
    on = np.where((n > 350) & (n < 380), 0.0, 1.0)
    brake = np.where(n > 520, 1.0, 0.0)
    return list(zip(time.tolist(), speed.tolist(), on.tolist(), brake.tolist()))


def _alone(parameters, library, calls):
    """Outputs, the bytes written, and for each call whether it wrote a line."""
    with Generator(parameters, library) as generator:
        outputs, wrote = [], []
        for call in calls:
            before = generator.softstart_line_count
            outputs.append(generator.step(*call))
            wrote.append(generator.softstart_line_count > before)
        return outputs, generator.softstart_bytes, wrote


def test_interleaved_generators_equal_each_run_alone(params_file, library):
    variants, calls = _variants(params_file), _calls()
    generators = [Generator(p, library) for p in variants]
    try:
        assert len({g.library_copy for g in generators}) == len(generators)
        outputs = [[] for _ in generators]
        for call in calls:
            for generator, out in zip(generators, outputs):
                out.append(generator.step(*call))
        for parameters, generator, out in zip(variants, generators, outputs):
            alone_outputs, alone_bytes, _ = _alone(parameters, library, calls)
            assert out == alone_outputs
            assert generator.softstart_bytes == alone_bytes
        # The variants differ, so equality above is not a coincidence of shared state.
        assert len({tuple(out) for out in outputs}) == len(generators)
        assert all(g.softstart_line_count > 0 for g in generators)
    finally:
        for g in generators:
            g.close()


def test_run_equals_step_by_step(params_file, library):
    parameters, calls = _variants(params_file)[1], _calls()
    time, speed, on, brake = (np.array(c) for c in zip(*calls))
    with Generator(parameters, library) as generator:
        result = generator.run(time, speed, on, brake)
        lines = generator.softstart_line_count
    outputs, captured, wrote = _alone(parameters, library, calls)
    assert list(zip(result.torque_nm.tolist(), result.power_kw.tolist())) == outputs
    assert int(result.softstart_line.sum()) == lines == captured.count(b"\n")
    assert result.softstart_line.tolist() == wrote and 0 < lines < len(calls)


def test_close_unloads_deletes_the_copy_and_refuses_calls(params_file, library):
    parameters = load_parameters(params_file)
    generator = Generator(parameters, library)
    copy = generator.library_copy
    assert os.path.isfile(copy)
    generator.step(0.01, 2.0)
    generator.close()
    assert not os.path.exists(copy)
    assert generator.closed and generator.library_copy is None
    for attempt in (lambda: generator.step(0.02, 2.0), lambda: generator.run([0.03], [2.0]),
                    lambda: generator.rated_torque_nm):
        with pytest.raises(GeneratorClosedError, match="closed"):
            attempt()
    generator.close()  # a second close does nothing


def test_new_generator_after_close_latches_its_own_parameters(params_file, library):
    first, second = _variants(params_file)[:2]
    calls = _calls()
    with Generator(first, library) as generator:
        for call in calls:
            generator.step(*call)
    # A fresh generator with other parameters behaves like those, not like the
    # parameters latched by the closed one.
    with Generator(second, library) as generator:
        again = [generator.step(*call) for call in calls]
    assert again == _alone(second, library, calls)[0]
    assert again != _alone(first, library, calls)[0]


def test_copies_are_gone_after_the_interpreter_exits(params_file, library, tmp_path):
    script = textwrap.dedent(f"""
        from generator_slip import Generator
        kept = [Generator({str(params_file)!r}, {str(library)!r}) for _ in range(2)]
        kept[0].step(0.01, 2.0)
        for g in kept:
            print(g.library_copy)
    """)
    env = dict(os.environ, TMPDIR=str(tmp_path))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    copies = done.stdout.split()
    assert len(copies) == 2 and all(c.startswith(str(tmp_path)) for c in copies)
    assert not any(os.path.exists(c) for c in copies)
    assert list(tmp_path.iterdir()) == []


def test_generators_in_threads_keep_their_own_lines(params_file, library):
    # Descriptor 1 belongs to the process: without the package's lock around
    # each call, one generator's lines would land in another's capture.
    import threading
    variants, calls = _variants(params_file), _calls()
    generators = [Generator(p, library) for p in variants]
    results = [None] * len(generators)

    def work(k):
        results[k] = [generators[k].step(*call) for call in calls]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(generators))]
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=60)
        for parameters, generator, outputs in zip(variants, generators, results):
            alone_outputs, alone_bytes, _ = _alone(parameters, library, calls)
            assert outputs == alone_outputs
            assert generator.softstart_bytes == alone_bytes
    finally:
        for g in generators:
            g.close()


def test_a_dropped_generator_releases_its_copy_and_capture(params_file, library):
    import gc
    descriptors = set(os.listdir("/proc/self/fd"))
    generator = Generator(params_file, library)
    copy = generator.library_copy
    generator.step(0.01, 2.0)
    del generator
    gc.collect()
    assert not os.path.exists(copy)
    assert set(os.listdir("/proc/self/fd")) <= descriptors
