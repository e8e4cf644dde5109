"""Generator.step against a bare ctypes call of the module, and Generator.run per element against a C loop.

    python benchmarks/step_benchmark.py [LIBRARY] [--calls N] [--rounds R]

A benchmark, not a test: it prints figures and checks nothing. The figures
are measured interleaved, round after round in one run, and each is the
median over the rounds, so that the ratios compare like with like on a
machine shared with other work. The generator is cut in on its first call
and then called past its soft-start window, so no lines are written in the
timed loops.

Anchors: the bare call is the module's function through ctypes with its
arrays filled once; the C loop is generator_slip_bench_loop.so (built beside
the module), which calls the module over the same arrays as run.
"""
from __future__ import annotations

import argparse
import ctypes
import os
import platform
import statistics
import time
from pathlib import Path

import numpy as np

from generator_slip import Generator, load_parameters
from generator_slip.module_copy import ModuleCopy

TOP = Path(__file__).resolve().parents[2]


def seconds(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("library", nargs="?", default=str(TOP / "build" / "linux" / "GENERATOR.so"))
    parser.add_argument("--calls", type=int, default=200_000)
    parser.add_argument("--rounds", type=int, default=7)
    arguments = parser.parse_args()
    library, calls = Path(arguments.library), arguments.calls
    parameters = load_parameters(TOP / "examples" / "params.toml")
    start = parameters["softstart_time_s"] + 1.0
    step_calls = max(calls // 10, 1000)
    # Every round's calls open new time steps (t = start + n * h, n running
    # on across rounds), as a simulation's do: a call at a time already seen
    # reuses the lag memory and is not the work being measured.
    run_times, step_inputs, n = [], [], 0
    for _ in range(arguments.rounds):
        run_times.append((start + (n + np.arange(calls)) * 1e-3).astype(np.float32))
        n += calls
        step_inputs.append([(t, 1.76) for t in (start + (n + np.arange(step_calls)) * 1e-3).astype(np.float32).tolist()])
        n += step_calls
    speeds = np.full(calls, 1.76, dtype=np.float32)                 # just above synchronous speed: generating
    on = np.ones(calls, dtype=np.float32)
    off = np.zeros(calls, dtype=np.float32)

    # The bare call: the module's function through ctypes, arrays filled once
    # with one call's channels, no capture.
    bare = ModuleCopy(library)
    with Generator(parameters, library) as reference:
        frame = list(reference._input)
    inp = (ctypes.c_float * 19)(*frame)
    out = (ctypes.c_float * 2)()
    function = bare.function
    inp[0], inp[2], inp[3] = start, 1.76, 1.0
    cut_in = (ctypes.c_float * 19)(*inp)
    cut_in[0] = 0.0
    function(None, cut_in, None, out)  # cut in (one line on this terminal), past the window from here on

    # The C loop over the arrays, on a copy of its own.
    loop_copy = ModuleCopy(library)
    loop_library = ctypes.CDLL(str(Path(library).parent / "generator_slip_bench_loop.so"))
    loop = loop_library.bench_loop
    floats = ctypes.POINTER(ctypes.c_float)
    loop.argtypes = [ctypes.c_void_p, floats, ctypes.c_long] + [floats] * 6
    loop.restype = None
    loop_input = (ctypes.c_float * 19)(*cut_in)

    def times_pointer(times):
        return times.ctypes.data_as(floats)
    loop_torque = np.empty(calls, dtype=np.float32)
    loop_power = np.empty(calls, dtype=np.float32)
    loop_entry = ctypes.cast(loop_copy.function, ctypes.c_void_p)
    pointers = [a.ctypes.data_as(floats) for a in (speeds, on, off, loop_torque, loop_power)]
    loop(loop_entry, cut_in, 1, times_pointer(np.zeros(1, dtype=np.float32)), *pointers)  # cut in as the others

    generator = Generator(parameters, library)
    generator.step(0.0, 1.76)  # cut in
    step = generator.step

    def bare_calls():
        for _ in range(step_calls):
            function(None, inp, None, out)

    def steps(inputs):
        for t, w in inputs:
            step(t, w, True, False)

    figures = {"bare ctypes call": [], "Generator.step": [], "C loop, per element": [], "Generator.run, per element": []}
    for times, inputs in zip(run_times, step_inputs):
        figures["bare ctypes call"].append(seconds(bare_calls) / step_calls)
        figures["Generator.step"].append(seconds(lambda: steps(inputs)) / step_calls)
        figures["C loop, per element"].append(
            seconds(lambda: loop(loop_entry, loop_input, calls, times_pointer(times), *pointers)) / calls)
        figures["Generator.run, per element"].append(seconds(lambda: generator.run(times, speeds, on, off)) / calls)
    if generator.softstart_line_count != 1:
        raise SystemExit(f"the timed calls wrote {generator.softstart_line_count - 1} soft-start lines: "
                         f"they are not the steady calls this benchmark measures")
    generator.close()
    bare.release()
    loop_copy.release()

    median = {name: statistics.median(values) for name, values in figures.items()}
    print(f"machine: {platform.processor() or platform.machine()}, {os.cpu_count()} cores, Python {platform.python_version()}")
    print(f"library: {library}; medians of {arguments.rounds} interleaved rounds "
          f"({step_calls} calls a round for step, {calls} for run)")
    for name, anchor in (("Generator.step", "bare ctypes call"), ("Generator.run, per element", "C loop, per element")):
        print(f"  {anchor:30s} {median[anchor] * 1e9:8.1f} ns")
        print(f"  {name:30s} {median[name] * 1e9:8.1f} ns   {median[name] / median[anchor]:5.2f} x {anchor}")


if __name__ == "__main__":
    main()
