# Wraps the CMake presets. `make test` installs what is missing, builds and
# runs every test of the Linux build and of both Windows builds (these under
# wine), the Linux suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, a one-minute fuzz run and static analysis;
# `make dist` lays out a release (modules, headers, host-interface doc,
# licence, version, checksums); `make demo` runs the main job;
# `make bench` measures the library's speed (not part of `make test`).
.PHONY: all deps deps-demo deps-bench deps-python cross-tools build build-linux build-win32 build-win64 \
        test test-linux test-win32 test-win64 test-sanitize test-fuzz analysis \
        dist replay-expected demo bench bench-host clean fmu test-fmu-archives discon

all: build

# What each purpose needs from Debian's packages (tools/install-deps lists them).
deps:
	@tools/install-deps test
deps-demo:
	@tools/install-deps demo
deps-bench:
	@tools/install-deps bench
deps-python:
	@tools/install-deps python

# Fails, naming what is missing, where the Windows half cannot be made.
cross-tools: deps
	@tools/check-cross-tools

build: build-linux

build-linux: deps
	cmake --preset linux
	cmake --build --preset linux

build-win32 build-win64: build-%: cross-tools
	cmake --preset $*
	cmake --build --preset $*

test: test-linux test-win32 test-win64 test-sanitize test-fuzz analysis test-python test-fmu-archives

test-linux: build-linux
	ctest --preset linux

test-win32 test-win64: test-%: build-%
	ctest --preset $*

# The test suite and the fuzz corpus replay, built with
# -fsanitize=address,undefined.
test-sanitize: deps
	cmake --workflow --preset asan

# libFuzzer (clang, both sanitizers): the committed corpus, then about 60 s
# of new inputs.
test-fuzz: deps
	cmake --workflow --preset fuzz

analysis: deps
	tools/static-analysis

dist: build-linux build-win32 build-win64
	tools/make-dist

# The FMUs (FMI 2.0 and 3.0 co-simulation) from the three builds:
# dist/fmu/fmi2/<id>.fmu and dist/fmu/fmi3/<id>.fmu. Their binaries are
# tested by each build's ctest; test-fmu-archives checks that the archives
# hold exactly those and that they run unpacked.
fmu: build-linux build-win32 build-win64
	tools/make-fmu

test-fmu-archives: fmu
	fmu/tests/check-archives.sh dist/fmu build/linux/fmu/tests/fmu_importer

# The OpenFAST controller-interface module for Linux and 64-bit Windows,
# in dist/discon/ (make dist lays it out too).
discon: deps cross-tools
	cmake --preset linux
	cmake --build --preset linux --target generator_discon
	cmake --preset win64
	cmake --build --preset win64 --target generator_discon
	tools/discon-dist

# The model against OpenFAST's own generators with the real OpenFAST
# (../shared/openfast): the AWT-27 certification cases and the Windows
# module in the Windows OpenFAST under wine; rewrites docs/validation.md's
# figures and pictures. Scratch copies of the decks go to build/validation/.
.PHONY: validate
VALIDATION_WINE_PREFIX := $(CURDIR)/build/validation/wine-prefix
validate: deps cross-tools
	cmake --preset linux
	cmake --build --preset linux --target generator_discon genhost constant_torque_discon
	cmake --preset win64
	cmake --build --preset win64 --target generator_discon constant_torque_discon
	@mkdir -p build/validation
	@test -f $(VALIDATION_WINE_PREFIX)/system.reg || bash tests/windows/init-wine-prefix.sh $(VALIDATION_WINE_PREFIX) -- \
	  env WINEPREFIX=$(VALIDATION_WINE_PREFIX) WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= $$(command -v wine)
	/usr/bin/python3 tools/validation/validate.py run --work build/validation \
	  --module build/linux/discon/libgenerator_discon.so --constant-module build/linux/validation/libconstant_torque_discon.so \
	  --win64-module build/win64/discon/generator_discon.dll --win64-constant-module build/win64/validation/constant_torque_discon.dll \
	  --wine-prefix $(VALIDATION_WINE_PREFIX) --genhost build/linux/genhost

# After a deliberate change to the model or to the call-sequence writer:
# rewrites the call file and the results every build must reproduce, from
# the Linux build. Review the diff before committing it.
replay-expected: build-linux
	build/linux/tools/replay/make_calls > tests/replay/calls.txt
	build/linux/tools/replay/replay --capture tests/replay/calls.txt build/linux/GENERATOR.so tests/replay/expected-results.txt
	build/linux/tools/replay/replay tests/replay/calls.txt build/linux/GENERATOR.so build/linux/replay-outputs.txt > tests/replay/expected-stdout.txt

# The start-up example through genhost: CSV, picture and summary. The demo
# preset builds the library and genhost only, so the demo needs no more than
# `tools/install-deps demo` brings (no test frameworks, cross tools or wine).
demo: deps-demo
	cmake --preset demo
	cmake --build --preset demo
	@mkdir -p out
	build/demo/genhost simulate build/demo/GENERATOR.so examples/startup.toml -o out/startup.csv --plot out/startup.png
	@echo "demo: wrote out/startup.csv and out/startup.png (library soft-start lines in out/startup.softstart.log)"

# ns per call against the floor of an empty cross-library call, instructions
# per call, and the system and library calls of a known run.
bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/generator_bench
	bench/callgrind.sh build/bench
	bench/syscalls.sh build/bench

# The OpenFAST module's steady call against a module that only writes
# record 47 (time) and against the model (instructions).
.PHONY: bench-discon
bench-discon: deps-bench
	cmake --preset bench
	cmake --build --preset bench --target discon_bench discon_driver call_driver generator_discon
	build/bench/bench/discon/discon_bench build/bench/discon/libgenerator_discon.so build/bench/bench/discon/discon_record_47.so
	bench/discon/callgrind.sh build/bench

# ns per FMU communication step (set the speed, doStep, get the outputs),
# FMI 2.0 and 3.0, as a ratio to the direct call measured in the same run,
# and instructions per step. Not part of `make test`.
.PHONY: bench-fmu
bench-fmu: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/fmu_bench
	bench/fmu_callgrind.sh build/bench

# Simulated steps per second for the start-up example at 1 kHz over 600 s,
# with and without CSV output, and the library's share of the instructions
# (callgrind, from the bench packages). Not part of `make test`.
bench-host: deps-bench build
	host/benchmark.sh build/linux/genhost build/linux/GENERATOR.so examples/startup.toml

# The Python package: a venv made from Debian's own interpreter (the first
# python3 on PATH may be one that cannot see Debian's python3-* packages),
# with numpy, pandas, matplotlib and pytest from those packages, and the
# package installed editable without touching the network.
.PHONY: python test-python bench-python
PYTHON_VENV := .venv
SYSTEM_PYTHON := /usr/bin/python3

python: deps-python
	@test -x $(PYTHON_VENV)/bin/python || $(SYSTEM_PYTHON) -m venv --system-site-packages $(PYTHON_VENV)
	@$(PYTHON_VENV)/bin/python -c 'import sys, numpy; sys.exit(sys.base_prefix != "/usr")' 2>/dev/null || \
	  { echo "make python: $(PYTHON_VENV) was not made from $(SYSTEM_PYTHON) with --system-site-packages (no Debian numpy in it); remove it and run make python again" >&2; exit 1; }
	$(PYTHON_VENV)/bin/python -m pip install --quiet --no-index --no-build-isolation --no-deps -e python

# pyflakes first: an unused import or an undefined name fails the build, as warnings do in C++.
test-python: python build-linux
	$(PYTHON_VENV)/bin/python -m pyflakes python examples/python tools/validation
	$(PYTHON_VENV)/bin/python -m pytest -q python/tests

# ns per step against the bare ctypes call and per element of run against a C
# loop over the same arrays, each ratio from one interleaved run. Not part of `make test`.
bench-python: python build-linux
	$(PYTHON_VENV)/bin/python python/benchmarks/step_benchmark.py build/linux/GENERATOR.so

clean:
	rm -rf build out dist

# Cases per second of a campaign on a local Dask cluster of 1, 2, 4 and
# one-per-core workers, as a ratio to one worker. Not part of `make test`.
.PHONY: bench-campaign
bench-campaign: python build-linux
	$(PYTHON_VENV)/bin/python python/benchmarks/campaign_benchmark.py
