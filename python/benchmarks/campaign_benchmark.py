"""Cases per second of a campaign on a local Dask cluster of 1, 2, 4 and
one-per-core worker processes, each as a ratio to one worker.

The study is the soft-start example's scenario (examples/startup.toml, 30 s
at 1 ms, RK4) over 384 cases, sent in batches as a campaign sends them;
each case is checked and run on its worker, as in a campaign. The time counted runs from the first case
submitted to the last result in, with the cluster already up and every
worker started: what a long campaign sees. Each worker count runs twice and
the faster run counts, since the machine may be shared. Before and after
each count, genhost runs the scenario alone a few times in a row: on a
shared or virtual machine its speed drifts, and a ratio between counts
measured at different speeds says little. Not a test.
"""
from __future__ import annotations

import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from generator_slip.campaign.engine import core_count, dask_client, run_cases
from generator_slip.campaign.study import load_study
from generator_slip.campaign.tool_paths import default_genhost, default_library

SOURCE_TREE = Path(__file__).resolve().parents[2]
SCENARIO = SOURCE_TREE / "examples" / "startup.toml"
STUDY = f"""
scenario = "{SCENARIO}"
[grid]
"generator.softstart_torque_pu" = [0.15, 0.25, 0.35, 0.5]
"generator.softstart_time_s" = [1.0, 2.0, 4.0]
"aero.wind_m_s" = [5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0]
"generator.torque_lag_s" = [0.02, 0.04, 0.06, 0.08]
"""
RUNS = 2
ALONE_RUNS = 8  # genhost runs in a row for the machine's speed


def genhost_alone_ms(genhost: str, library: str) -> float:
    """The median time of one genhost run of the scenario, nothing else
    running: the machine's own speed at that moment."""
    times = []
    with tempfile.TemporaryDirectory() as directory:
        for _ in range(ALONE_RUNS):
            start = time.perf_counter()
            subprocess.run([genhost, "simulate", library, str(SCENARIO), "--summary-json",
                            str(Path(directory) / "summary.json")], cwd=directory, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def cases_per_second(cases, workers: int, genhost: str, library: str) -> tuple[float, float]:
    """Cases per second, and the CPU time of this process (the client and
    the local cluster's scheduler) per case, of the faster run."""
    best, cpu_per_case = 0.0, 0.0
    with dask_client(None, workers) as client:
        client.wait_for_workers(workers)
        for _ in range(RUNS):
            finished = []
            start, cpu_start = time.perf_counter(), time.process_time()
            run_cases(client, cases, len(cases), genhost, library,
                      lambda case, result: finished.append(result["exit_status"]))
            elapsed, cpu = time.perf_counter() - start, time.process_time() - cpu_start
            if finished.count(0) != len(cases):
                sys.exit(f"campaign benchmark: {len(cases) - finished.count(0)} cases did not end ok")
            if len(cases) / elapsed > best:
                best, cpu_per_case = len(cases) / elapsed, cpu / len(cases)
    return best, cpu_per_case


def main() -> int:
    with tempfile.TemporaryDirectory() as directory:
        path = Path(directory) / "study.toml"
        path.write_text(STUDY)
        cases = load_study(path).cases()
    genhost, library = default_genhost(), default_library()
    cores = core_count()
    counts = sorted({1, 2, 4, cores})
    print(f"campaign benchmark: {len(cases)} cases of examples/startup.toml (30 s at 1 ms, RK4), "
          f"best of {RUNS} runs per worker count")
    print(f"machine: {platform.machine()}, {cores} cores usable of {os.cpu_count()}, {_cpu_model()}, "
          f"Python {platform.python_version()}, {platform.system()} {platform.release()}")
    try:
        load = os.getloadavg()
        print(f"load average before: {load[0]:.1f} (other users' work lowers the figures)")
    except OSError:
        pass
    print(f"{'workers':>8} {'cases/s':>9} {'ratio to 1':>11} {'per worker':>11} {'client ms/case':>15} "
          f"{'genhost alone ms':>17}")
    one = None
    for workers in counts:
        before = genhost_alone_ms(genhost, library)
        rate, cpu = cases_per_second(cases, workers, genhost, library)
        after = genhost_alone_ms(genhost, library)
        one = one or rate
        print(f"{workers:>8} {rate:>9.1f} {rate / one:>11.2f} {rate / one / workers:>11.2f} {cpu * 1e3:>15.2f} "
              f"{f'{before:.1f} / {after:.1f}':>17}", flush=True)
    print("per worker: the ratio to 1 over the number of workers (1.00 is perfect scaling; the goal is 0.8 or more);\n"
          "client ms/case: CPU time of the client and the local scheduler per case;\n"
          "genhost alone ms: one run of the scenario with nothing else running, before / after that count's runs\n"
          "(where it moved, the machine's speed did, and the ratios between those counts are off by as much)")
    return 0


def _cpu_model() -> str:
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


if __name__ == "__main__":
    sys.exit(main())
