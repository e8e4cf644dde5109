#!/usr/bin/env bash
# Line and branch coverage of the library's sources by a fuzz corpus: the
# corpus replay driver built by clang with source-based coverage, run over
# the given corpus directories (default the committed seeds), reported by
# llvm-cov for src/.
#
#   fuzz/coverage.sh [CORPUS_DIR ...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/fuzz-coverage
[ $# -gt 0 ] || set -- fuzz/corpus

FLAGS="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" >/dev/null
cmake --build "$BUILD" --target generator_fuzz_replay -j 8 >/dev/null

rm -f "$BUILD"/replay.profraw
LLVM_PROFILE_FILE="$BUILD/replay.profraw" "$BUILD/fuzz/generator_fuzz_replay" "$@"
llvm-profdata merge -sparse "$BUILD/replay.profraw" -o "$BUILD/replay.profdata"
llvm-cov report "$BUILD/fuzz/generator_fuzz_replay" -instr-profile="$BUILD/replay.profdata" \
  "$PWD/src" | sed "s|$PWD/||"
