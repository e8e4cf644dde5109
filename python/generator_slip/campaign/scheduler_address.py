"""Scheduler addresses the campaign can use as given. Others are refused
with a message before Dask is asked: it would end in a traceback, or wait."""
from __future__ import annotations

from .errors import StudyError


def _tls_configured() -> bool:
    try:
        import dask.config
    except ImportError:
        return False
    return bool(dask.config.get("distributed.comm.tls.client.cert", None)
                or dask.config.get("distributed.comm.tls.ca-file", None))


def check_address(scheduler: str, what: str = "") -> None:
    what = what or f"--scheduler {scheduler}"
    protocol = scheduler.split("://", 1)[0] if "://" in scheduler else "tcp"
    if protocol == "tls":
        if not _tls_configured():
            raise StudyError(f"{what}: a TLS scheduler needs Dask's TLS settings (the CA file and "
                             "this client's certificate and key in distributed.comm.tls, in a Dask configuration "
                             "file or DASK_DISTRIBUTED__COMM__TLS__* variables), and none are set")
        return
    if protocol not in ("tcp", "ws"):
        raise StudyError(f"{what}: protocol {protocol}:// is not supported here; "
                         "give a tcp://host:port address (or tls:// with Dask's TLS settings)")
