"""The soft-start lines go to the generator, exactly; the user's own output stays where it was, in order."""
import os
import subprocess
import sys
import textwrap

import pytest

from generator_slip import PARAMETER_CHANNELS, Generator
from generator_slip.units import RAD_S_PER_RPM


CHILD = textwrap.dedent("""
    import sys
    from generator_slip import Generator
    parameters, library, calls = eval(sys.argv[1]), sys.argv[2], eval(sys.argv[3])
    print("before")
    with Generator(parameters, library) as generator:
        for call in calls:
            generator.step(*call)
            print("after a call", flush=False)
        generator.run([c[0] for c in calls], [c[1] for c in calls], [c[2] for c in calls], [c[3] for c in calls])
        print("after run")
        sys.stderr.buffer.write(generator.softstart_bytes)
    print("end")
""")


def _limited_example(sequences):
    sequence = next(s for s in sequences if s.name == "example-soft-start-limited")
    parameters = {entry.key: sequence.first[entry.channel] for entry in PARAMETER_CHANNELS}
    calls = [(c.channels[1], c.channels[3], c.channels[4], c.channels[18]) for c in sequence.calls]
    lines = b"".join(w for c in sequence.calls for w in c.writes)
    return parameters, calls, lines


@pytest.mark.parametrize("stdout_kind", ["pipe", "file"])
def test_lines_captured_exactly_and_user_output_untouched(sequences, library, tmp_path, stdout_kind):
    parameters, calls, lines = _limited_example(sequences)
    assert lines  # the example writes lines on its calls
    arguments = [sys.executable, "-c", CHILD, repr(parameters), str(library), repr(calls)]
    if stdout_kind == "pipe":
        done = subprocess.run(arguments, capture_output=True, timeout=60)
        out = done.stdout
    else:
        target = tmp_path / "out.txt"
        with open(target, "wb") as stream:
            done = subprocess.run(arguments, stdout=stream, stderr=subprocess.PIPE, timeout=60)
        out = target.read_bytes()
    assert done.returncode == 0, done.stderr
    assert out == b"before\n" + b"after a call\n" * len(calls) + b"after run\nend\n"
    # step's calls, then the same calls again through run (still in the window)
    assert done.stderr == lines * 2


def test_lines_as_text_without_line_ends(sequences, library, call_path):
    parameters, calls, lines = _limited_example(sequences)
    with Generator(parameters, library) as generator:
        for call in calls:
            generator.step(*call)
        assert generator.softstart_line_count == len(calls)
        assert generator.softstart_lines == lines.decode().split("\r\n")[:-1]
        assert not any("\r" in line or "\n" in line for line in generator.softstart_lines)
    assert generator.softstart_bytes == lines  # still readable after close


def test_descriptor_restored_when_a_call_raises(sequences, library, capfd, monkeypatch):
    import generator_slip.native_calls
    monkeypatch.setattr(generator_slip.native_calls, "supported", lambda: False)  # only this path moves it
    parameters, calls, _ = _limited_example(sequences)
    before = os.fstat(1)
    with Generator(parameters, library) as generator:
        def failing(*arguments):
            raise KeyboardInterrupt

        generator._function = failing
        print("first")
        with pytest.raises(KeyboardInterrupt):
            generator.step(*calls[0])
        with pytest.raises(KeyboardInterrupt):
            generator.run([c[0] for c in calls], [c[1] for c in calls])
        print("second")
    after = os.fstat(1)
    assert (before.st_dev, before.st_ino) == (after.st_dev, after.st_ino)
    assert capfd.readouterr().out == "first\nsecond\n"


def test_closed_standard_output_stays_closed(sequences, library, call_path):
    # A daemon without standard output: the lines are still captured, and
    # descriptor 1 is left closed, not silently opened onto the capture file.
    parameters, calls, lines = _limited_example(sequences)
    script = textwrap.dedent("""
        import os, sys
        import generator_slip.native_calls
        from generator_slip import Generator
        parameters, library, calls = eval(sys.argv[1]), sys.argv[2], eval(sys.argv[3])
        if sys.argv[4] == "redirect":
            generator_slip.native_calls.supported = lambda: False
        sys.stdout = open(os.devnull, "w")
        os.close(1)
        def closed():
            try:
                os.fstat(1)
                return False
            except OSError:
                return True

        with Generator(parameters, library) as generator:
            for call in calls:
                generator.step(*call)
                if not closed():
                    sys.exit("descriptor 1 is open between calls")
            generator.run([c[0] for c in calls], [c[1] for c in calls])
            captured = generator.softstart_bytes
            if not closed():
                sys.exit("descriptor 1 is open after run")
        sys.stderr.buffer.write(captured)
    """)
    done = subprocess.run([sys.executable, "-c", script, repr(parameters), str(library), repr(calls), call_path],
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stderr == lines * 2


def _window_calls(parameters, count):
    # Cut in at once, then every call inside the soft-start window: one line each.
    speed = 1.01 * parameters["synchronous_speed_rpm"] * RAD_S_PER_RPM / parameters["gearbox_ratio"]
    window = parameters["softstart_time_s"]
    return [(window * k / (2 * count), speed, 1.0, 0.0) for k in range(count)]


@pytest.mark.parametrize("where", ["after the redirect", "before the restore"])
def test_an_interrupt_inside_a_call_leaves_descriptor_1_in_place(params_file, library, capfd, monkeypatch,
                                                               call_path, where):
    # A real SIGINT raised at the worst instant: right after descriptor 1 was
    # moved, or right before it is moved back. The interrupt still arrives,
    # but only once descriptor 1 is the user's again.
    import signal
    from generator_slip import capture_posix, load_parameters
    parameters = load_parameters(params_file)
    moved = {"dup2 onto 1": 0}
    real_redirect, real_restore, real_dup2 = capture_posix.redirect, capture_posix.restore, os.dup2

    def interrupt():
        os.kill(os.getpid(), signal.SIGINT)

    def redirect(fd):
        saved = real_redirect(fd)
        if where == "after the redirect":
            interrupt()
        return saved

    def restore(saved):
        if where == "before the restore":
            interrupt()
        real_restore(saved)

    def dup2(fd, target, *arguments):
        moved["dup2 onto 1"] += target == 1
        return real_dup2(fd, target, *arguments)

    monkeypatch.setattr(capture_posix, "redirect", redirect)
    monkeypatch.setattr(capture_posix, "restore", restore)
    monkeypatch.setattr(os, "dup2", dup2)
    before = os.fstat(1)
    with Generator(parameters, library) as generator:
        calls = _window_calls(parameters, 3)
        print("first")
        if call_path == "native":
            for call in calls:
                generator.step(*call)  # nothing to interrupt: descriptor 1 never moves
            assert moved["dup2 onto 1"] == 0
        else:
            with pytest.raises(KeyboardInterrupt):
                generator.step(*calls[0])
        print("second")
    after = os.fstat(1)
    assert (before.st_dev, before.st_ino) == (after.st_dev, after.st_ino)
    assert capfd.readouterr().out == "first\nsecond\n"


FORK_CHILD = textwrap.dedent("""
    import os, sys
    import generator_slip.native_calls
    from generator_slip import Generator, load_parameters
    from generator_slip.units import RAD_S_PER_RPM
    params_file, library, path = sys.argv[1], sys.argv[2], sys.argv[3]
    if path == "redirect":
        generator_slip.native_calls.supported = lambda: False
    parameters = load_parameters(params_file)
    speed = 1.01 * parameters["synchronous_speed_rpm"] * RAD_S_PER_RPM / parameters["gearbox_ratio"]
    generator = Generator(parameters, library)
    generator.step(0.0, speed)                       # cut in: one line, the parent's
    child = os.fork()
    if child == 0:
        for k in range(1, 4):
            generator.step(1e-4 * k, speed)           # three lines, the child's own
        with open(sys.argv[4], "w") as report:
            report.write(str(generator.softstart_line_count))
        sys.exit(0)                                   # a normal exit: finalizers and atexit run
    _, status = os.waitpid(child, 0)
    assert os.waitstatus_to_exitcode(status) == 0, status
    assert os.path.exists(generator.library_copy), "the child removed the parent's module copy"
    generator.step(1e-3, speed)
    print(generator.softstart_line_count, generator.rated_torque_nm > 0)
    generator.close()
""")


def test_a_forked_child_has_its_own_capture_and_leaves_the_parents_copy(params_file, library, tmp_path, call_path):
    report = tmp_path / "child.txt"
    done = subprocess.run([sys.executable, "-c", FORK_CHILD, str(params_file), str(library), call_path, str(report)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    if call_path == "redirect":
        return  # the capture file is shared with the child there (Windows has no fork); the copy survives
    assert report.read_text() == "4"               # the parent's line before the fork and the child's three
    assert done.stdout.split() == ["2", "True"]     # the parent's two lines only; its probes still find the copy


FULL_DISK = textwrap.dedent("""
    import resource, sys
    from generator_slip import Generator, load_parameters
    from generator_slip.units import RAD_S_PER_RPM
    parameters = load_parameters(sys.argv[1])
    speed = 1.01 * parameters["synchronous_speed_rpm"] * RAD_S_PER_RPM / parameters["gearbox_ratio"]
    with Generator(parameters, sys.argv[2]) as generator:
        # From here on no file of this process may grow: a full disk.
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))
        window = parameters["softstart_time_s"]
        for k in range(500):
            generator.step(window * k / 1000.0, speed)
        print(generator.softstart_line_count)
""")


def test_a_full_disk_loses_no_line(params_file, library):
    done = subprocess.run([sys.executable, "-c", FULL_DISK, str(params_file), str(library)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["500"]


def test_without_a_native_half_a_full_disk_is_refused_before_the_call(params_file, library, monkeypatch):
    # The library cannot tell its host that a write failed: the disk space
    # for the lines is taken before the calls, and a disk without it raises.
    import errno
    import generator_slip.native_calls
    from generator_slip import CaptureError, load_parameters, stdout_capture
    monkeypatch.setattr(generator_slip.native_calls, "supported", lambda: False)
    parameters = load_parameters(params_file)
    calls = _window_calls(parameters, 3)
    with Generator(parameters, library) as generator:
        generator.step(*calls[0])
        capture = generator._capture
        # The room is real blocks, not a sparse extension.
        assert os.fstat(capture.fd).st_blocks * 512 >= capture.position() + stdout_capture.ROOM_PER_CALL

        def full(fd, size):
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

        monkeypatch.setattr(stdout_capture, "_allocate", full)
        capture._room_end = capture.position()  # the room taken so far is used up
        with pytest.raises(CaptureError, match="no disk space .* those calls were not made"):
            generator.step(*calls[1])
        with pytest.raises(CaptureError, match="no disk space"):
            generator.run([c[0] for c in calls[1:]], [c[1] for c in calls[1:]])
        assert generator.calls == 1 and generator.softstart_line_count == 1
