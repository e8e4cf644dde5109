"""The Dask side: an embedded local cluster or a connection to an existing
scheduler, and the cases run on it in batches, each case's result handed on
as its batch comes back."""
from __future__ import annotations

import asyncio
import contextlib
import itertools
import json
import logging
import math
import os
import pickle
import queue
import time
import uuid
from dataclasses import dataclass, field
from typing import Callable, Iterable, Iterator, TextIO

import cloudpickle
import dask
from distributed import Client, LocalCluster

from . import case_runner
from .errors import StudyError
from .scheduler_address import check_address
from .study import Case

CONNECT_TIMEOUT_S = 20
LOOPBACK_HTTP = "127.0.0.1:0"  # where the local cluster's HTTP servers listen
HEARTBEAT_END_WAIT_S = 5.0   # how long a closing local cluster lets a heartbeat under way come back
# What the local cluster's processes do besides running cases, cut down.
# The scheduler and the workers' nannies share this process with the
# client, and Dask's event-loop health check, 50 times a second in each of
# them, would take a tenth of a core from the client at one worker per
# core; twice a second still reports a loop held up. Each of them and each
# worker also reads its process's and the machine's figures from /proc
# twice a second for the dashboard, and each nanny and worker its
# process's memory ten times a second: with one worker per core, idle,
# that came to two fifths of a core, half of it in this process; every
# 5 s and every second, a seventh. A worker's memory is its results, a
# few kB a case, as genhost runs in processes of its own. A worker's
# profiler samples its threads 100 times a second for the dashboard, and
# a case's time is spent in genhost, where it cannot see.
LOCAL_CLUSTER_CONFIG = {
    "distributed.admin.tick.interval": "500ms",
    "distributed.admin.system-monitor.interval": "5s",
    "distributed.worker.memory.monitor-interval": "1s",
    "distributed.worker.profile.enabled": False,
}
WORKER_NOTICE_S = 5          # how long a scheduler without workers waits before the campaign says so
BATCHES_PER_WORKER = 2       # of what is left to send, so batches shrink towards the end and workers end together
LARGEST_BATCH = 32           # cases per task at most: what a lost worker or a kill costs again
IN_FLIGHT_PER_WORKER = 2     # batches sent ahead of each worker, so none waits for the next

# The worker functions go by value, so that workers need not have this
# package installed (see case_runner).
cloudpickle.register_pickle_by_value(case_runner)


class _PickledOnce:
    """A worker function with its pickle made once. Dask pickles a task's
    function with each task, and one sent by value takes a third of a
    millisecond of the client's time to pickle, batch after batch; this
    pickle is the function's own, so the worker gets the function itself."""

    def __init__(self, function: Callable):
        self._function = function
        self._pickle = cloudpickle.dumps(function)

    def __call__(self, *args, **kwargs):
        return self._function(*args, **kwargs)

    def __reduce__(self):
        return pickle.loads, (self._pickle,)


_RUN_BATCH = _PickledOnce(case_runner.run_batch)


class NoWorkersError(Exception):
    """The scheduler had no worker for longer than the campaign waits."""


def core_count() -> int:
    """The cores this process may run on (fewer than the machine's under a
    CPU affinity mask or a container's cpuset)."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # no affinity call on this platform
        return os.cpu_count() or 1


def scheduler_from_file(path: str, wait_s: float) -> str:
    """The address a scheduler wrote into its file (dask-scheduler
    --scheduler-file), waiting up to ``wait_s`` for the file: in a batch
    job the scheduler may start after the campaign."""
    deadline = time.monotonic() + wait_s
    while True:
        try:
            with open(path, encoding="utf-8") as file:
                address = json.load(file)["address"]
            if isinstance(address, str) and address:
                return address
        except FileNotFoundError:
            pass
        except (ValueError, KeyError, TypeError):  # being written, or not a scheduler's file
            pass
        except OSError as error:
            raise StudyError(f"--scheduler-file {path}: cannot be read ({error.strerror})") from None
        if time.monotonic() >= deadline:
            raise StudyError(f"--scheduler-file {path}: no scheduler wrote an address there within {wait_s:g} s "
                             "(--worker-timeout)")
        time.sleep(0.1)


def _connect(scheduler: str, what: str) -> Client:
    try:
        return Client(scheduler, timeout=f"{CONNECT_TIMEOUT_S}s")
    except (OSError, ValueError, TypeError, ImportError, KeyError) as error:  # unreachable, not an address
        raise StudyError(f"{what}: cannot connect ({type(error).__name__}: {error})") from None


def wait_for_a_worker(client: Client, timeout_s: float, log: TextIO, where: str) -> None:
    """Returns once the scheduler has a worker; says so after a few seconds
    without one, and raises NoWorkersError after ``timeout_s``."""
    deadline = time.monotonic() + timeout_s
    said = False
    while not client.scheduler_info().get("workers"):
        now = time.monotonic()
        if now >= deadline:
            raise NoWorkersError(f"the scheduler {where} had no worker for {timeout_s:g} s (--worker-timeout); "
                                 "start workers for it (dask-worker ADDRESS), or check that they can reach it")
        if not said and now >= deadline - timeout_s + min(WORKER_NOTICE_S, timeout_s / 2):
            print(f"campaign: the scheduler {where} has no worker yet; waiting up to {timeout_s:g} s "
                  "(--worker-timeout)", file=log, flush=True)
            said = True
        time.sleep(0.2)


@contextlib.contextmanager
def dask_client(scheduler: str | None, workers: int | None, scheduler_file: str | None = None,
                wait_s: float = CONNECT_TIMEOUT_S) -> Iterator[Client]:
    """A client of ``scheduler`` (an address such as tcp://host:8786) or of
    the scheduler ``scheduler_file`` names, or of a local cluster of
    ``workers`` processes of one thread each (one per core by default). The
    local cluster listens on 127.0.0.1 only, on ports of the system's
    choosing: nothing outside this machine can reach it, and campaigns
    started side by side do not clash. That includes the HTTP servers
    (dashboard, health and metrics routes) of the scheduler and of each
    worker, which Dask starts even without a dashboard, on every interface
    unless told an address."""
    if scheduler or scheduler_file:
        what = f"--scheduler {scheduler}"
        if scheduler_file:
            scheduler = scheduler_from_file(scheduler_file, wait_s)
            what = f"--scheduler-file {scheduler_file} (scheduler {scheduler})"
            check_address(scheduler, what)
        with _connect(scheduler, what) as client:
            yield client
        return
    with dask.config.set(LOCAL_CLUSTER_CONFIG):  # the nannies keep it for the workers they start again
        cluster = LocalCluster(n_workers=workers or core_count(), threads_per_worker=1, processes=True,
                               host="127.0.0.1", scheduler_port=0, dashboard_address=LOOPBACK_HTTP,
                               worker_dashboard_address=LOOPBACK_HTTP, silence_logs=logging.ERROR)
    # Results come straight from the worker that holds them (all on this
    # machine), not through the scheduler: one exchange instead of two.
    with cluster, Client(cluster, direct_to_workers=True) as client:
        try:
            yield client
        finally:
            with contextlib.suppress(Exception):  # a worker already gone has no heartbeat to stop
                client.run(_end_heartbeat, HEARTBEAT_END_WAIT_S)


async def _end_heartbeat(wait_s: float, dask_worker=None) -> None:
    """Stops the worker's heartbeat and lets one under way come back. A
    worker that closes drops its connections to the scheduler, and a
    heartbeat cut off there is logged as an error with its traceback,
    though nothing is wrong."""
    dask_worker.periodic_callbacks["heartbeat"].stop()
    deadline = time.monotonic() + wait_s
    while dask_worker.rpc.occupied.get(dask_worker.scheduler.address) and time.monotonic() < deadline:
        await asyncio.sleep(0.01)


def batch_size(remaining: int, workers: int) -> int:
    """Cases per task: a share of what is left, so that the tasks are few
    while many cases are left and single ones at the end."""
    return max(1, min(LARGEST_BATCH, math.ceil(remaining / (max(1, workers) * BATCHES_PER_WORKER))))


@dataclass
class RunCounts:
    """What the run did besides running each case once."""
    retried: int = 0                                  # cases sent again after their worker died
    retried_cases: set = field(default_factory=set)


def _lost(error: BaseException) -> dict:
    return {"check": None, "exit_status": None, "summary": None, "stderr": f"{type(error).__name__}: {error}"}


def _outcomes(client: Client, futures: list) -> list[tuple]:
    """(future, its result or the exception it ended with) of each of
    ``futures``, all done: the results of those that succeeded in one
    exchange with the cluster, not one each."""
    succeeded = [future for future in futures if future.status == "finished"]
    try:
        fetched = dict(zip(succeeded, client.gather(succeeded))) if succeeded else {}
    except Exception:  # one of them lost on the way (its worker gone): each asked on its own below
        fetched = {}
    outcomes = []
    for future in futures:
        if future in fetched:
            outcomes.append((future, fetched[future]))
            continue
        try:
            outcomes.append((future, future.result()))
        except Exception as error:
            outcomes.append((future, error))
    return outcomes


def run_cases(client: Client, cases: Iterable[Case], count: int, genhost: str, library: str,
              on_result: Callable[[Case, dict], None], *, case_timeout_s: float | None = None, retries: int = 0,
              worker_timeout_s: float = 60.0, log: TextIO | None = None) -> RunCounts:
    """Runs every case of ``cases`` (``count`` of them, made as they are
    sent) once on the cluster, in batches, and calls ``on_result`` with
    each, in the order the batches finish. A batch whose worker dies is run
    again by Dask; one Dask gives up on is sent again case by case, and each
    case of it up to ``retries`` times more; a case that cannot be run comes
    back as a result with no exit status and the reason in ``stderr``."""
    run_id = uuid.uuid4().hex[:8]
    source = iter(cases)
    pending: dict = {}          # future -> (cases, attempt)
    counts = RunCounts()
    sent = 0
    serial = itertools.count()
    queue_again: list[tuple[Case, int]] = []  # single cases to send again, with their attempt
    finished: queue.SimpleQueue = queue.SimpleQueue()  # futures, in the order their tasks ended
    last_worker_seen = time.monotonic()

    seen = {"workers": 0, "at": -math.inf}

    def workers_now() -> int:
        # Asked of the scheduler at most once a second: each asking is a
        # round trip, and the count only sizes batches and spots a cluster
        # without workers.
        if time.monotonic() - seen["at"] > 1.0:
            seen["workers"], seen["at"] = len(client.scheduler_info().get("workers") or {}), time.monotonic()
        return seen["workers"]

    def submit(batches: list[tuple[list[Case], int]]) -> None:
        # One message to the scheduler for all of them: at the start that is
        # two batches for every worker, and the last worker's would otherwise
        # wait for the others' to be sent.
        keys = [f"generator-cases-{batch[0].key}-{run_id}-{next(serial)}" for batch, _ in batches]
        futures = client.map(_RUN_BATCH, [[case.scenario_text for case in batch] for batch, _ in batches],
                             genhost=genhost, library=library, timeout_s=case_timeout_s, key=keys, pure=False)
        for future, (batch, attempt) in zip(futures, batches):
            pending[future] = (batch, attempt)
            # Dask calls this once the task is done, failed or given up on,
            # so the loop below sleeps until then and never polls the futures.
            future.add_done_callback(finished.put)

    def top_up() -> None:
        nonlocal sent
        workers = max(1, workers_now())
        room = workers * IN_FLIGHT_PER_WORKER - len(pending)
        batches = []
        while queue_again and len(batches) < room:
            case, attempt = queue_again.pop(0)
            batches.append(([case], attempt))
        while len(batches) < room:
            batch = list(itertools.islice(source, batch_size(count - sent, workers)))
            if not batch:
                break
            sent += len(batch)
            batches.append((batch, 0))
        if batches:
            submit(batches)

    top_up()
    while pending:
        try:
            done = [finished.get(timeout=1.0)]
        except queue.Empty:
            if workers_now():
                last_worker_seen = time.monotonic()
            elif time.monotonic() - last_worker_seen > worker_timeout_s:
                for future in pending:
                    future.release()
                raise NoWorkersError(f"the scheduler lost its last worker and none came back within "
                                     f"{worker_timeout_s:g} s (--worker-timeout); "
                                     "rerun the same command to go on")
            continue
        while True:  # every batch that finished meanwhile, fetched together
            try:
                done.append(finished.get_nowait())
            except queue.Empty:
                break
        for future, outcome in _outcomes(client, done):
            batch, attempt = pending.pop(future)
            future.release()
            if isinstance(outcome, BaseException):  # the task's own failure, or Dask giving up on it (a worker lost)
                if len(batch) > 1:
                    # Case by case, so that one case that kills its worker
                    # does not take the others of its batch with it.
                    queue_again.extend((case, 0) for case in batch)
                elif attempt < retries:
                    counts.retried += 1
                    counts.retried_cases.add(batch[0].key)
                    queue_again.append((batch[0], attempt + 1))
                else:
                    on_result(batch[0], _lost(outcome))
                continue
            for case, result in zip(batch, outcome):
                on_result(case, result)
        top_up()
    return counts
