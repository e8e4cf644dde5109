# Wraps the CMake presets. `make test` installs what is missing, builds and
# runs every test: the release suite, the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, a one-minute fuzz run, and static
# analysis. `make bench` measures speed; it is not part of `make test`.
.PHONY: all deps build test test-sanitize test-fuzz analysis bench clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake --preset linux
	cmake --build --preset linux

test: build
	ctest --preset linux
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory analysis

# The test suite and the fuzz corpus replay, built with -fsanitize=address,undefined.
test-sanitize: deps
	cmake --workflow --preset asan

# libFuzzer (clang, both sanitizers): the committed corpus, then about 60 s
# of new inputs.
test-fuzz: deps
	cmake --workflow --preset fuzz

analysis: deps
	tools/static-analysis

# ns per call against the floor of an empty cross-library call, instructions
# per call, and the system and library calls of a known run.
bench: deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/generator_bench
	bench/callgrind.sh build/bench
	bench/syscalls.sh build/bench

clean:
	rm -rf build out dist
