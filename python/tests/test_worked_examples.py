"""The recorded call sequences through Generator.step, to the bit, soft-start writes included.

Every sequence of tests/replay/ that a Generator can express is replayed: its
parameters are given once (sequences whose later calls change the parameter
channels, and sequences with non-finite parameters, which a Generator
refuses, are left to the C++ replay). Channel 2 is read and ignored by the
module; a Generator passes 0 there. A Generator refuses a call with a NaN or
infinite input before the module sees it: a sequence is replayed up to its
first such call, which must be refused (the C++ replay takes the rest).
"""
import math
import struct

import pytest

from generator_slip import PARAMETER_CHANNELS, Generator, InputValueError

import replay_files
from conftest import TOP

_SEQUENCES = [s for s in replay_files.load(TOP)
              if not s.has_later and all(math.isfinite(v) for v in s.first.values())]


def _bits(value: float) -> int:
    return struct.unpack("<I", struct.pack("<f", value))[0]


def _parameters(sequence) -> dict:
    return {entry.key: sequence.first[entry.channel] for entry in PARAMETER_CHANNELS}


def test_every_worked_example_is_replayed():
    names = {s.name for s in _SEQUENCES}
    examples = {s.name for s in replay_files.load(TOP) if s.name.startswith("example-")}
    assert examples and examples <= names


@pytest.mark.parametrize("sequence", _SEQUENCES, ids=lambda s: s.name)
def test_sequence_through_step(sequence, library):
    with Generator(_parameters(sequence), library) as generator:
        for number, call in enumerate(sequence.calls, 1):
            before = len(generator.softstart_bytes)
            inputs = (call.channels[1], call.channels[3], call.channels[4], call.channels[18])
            if not all(math.isfinite(v) for v in inputs):
                with pytest.raises(InputValueError):
                    generator.step(*inputs)
                assert generator.softstart_bytes[before:] == b"" and generator.calls == number - 1
                return
            torque, power = generator.step(*inputs)
            written = generator.softstart_bytes[before:]
            assert (_bits(torque), _bits(power)) == call.outputs, f"call {number}"
            assert written == b"".join(call.writes), f"call {number}"
