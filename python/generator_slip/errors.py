"""The exceptions the package raises, one class per cause a user can act on.

Every class derives from :class:`GeneratorSlipError`, and also from the
built-in exception a Python programmer would expect for that kind of fault, so
``except FileNotFoundError`` or ``except ValueError`` keeps working.
"""


class GeneratorSlipError(Exception):
    """Base of every error raised by this package."""


class LibraryError(GeneratorSlipError):
    """The module file cannot be used."""


class LibraryNotFoundError(LibraryError, FileNotFoundError):
    """No module file at the given path (or no default module could be found)."""


class NotALibraryError(LibraryError, OSError):
    """The file exists but is not a loadable shared library."""


class WrongArchitectureError(LibraryError, OSError):
    """The file is a shared library for another platform or word size than this Python."""


class MissingSymbolError(LibraryError, AttributeError):
    """The library loads but does not export ``generator_slip``."""


class ParameterError(GeneratorSlipError, ValueError):
    """A parameter set is incomplete, names an unknown parameter or holds an unusable value."""


class ArrayShapeError(GeneratorSlipError, ValueError):
    """Input arrays of ``run`` have shapes that do not fit together."""


class ArrayDtypeError(GeneratorSlipError, TypeError):
    """An input array of ``run`` does not hold real numbers."""


class InputValueError(GeneratorSlipError, ValueError):
    """A call's input (time, speed or a switch) is NaN or infinite as the 32-bit float the module would get."""


class CaptureError(GeneratorSlipError, MemoryError):
    """Soft-start lines could not be kept: no memory for them, or, without a native half, no disk space
    for them before the call."""


class GeneratorClosedError(GeneratorSlipError, RuntimeError):
    """A call was made on a generator after ``close()``."""


class OptionalDependencyError(GeneratorSlipError, ImportError):
    """A helper needs pandas or matplotlib, which are optional and not installed."""


class OutputFileError(GeneratorSlipError, ValueError):
    """A command's output names one of its inputs, or another of its outputs."""


class GenhostError(GeneratorSlipError, RuntimeError):
    """genhost ended with a status other than 0.

    Attributes: ``status`` (its exit status), ``stderr`` (its messages),
    ``command`` (the argument list it was run with) and ``summary`` (the run's
    summary as a dict, when genhost wrote one).
    """

    def __init__(self, message, status, stderr, command, summary=None):
        super().__init__(message)
        self.status = status
        self.stderr = stderr
        self.command = command
        self.summary = summary


class GenhostNotFoundError(GeneratorSlipError, FileNotFoundError):
    """No genhost program at the given path (or no default one could be found)."""
