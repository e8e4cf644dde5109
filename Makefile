# Wraps the CMake presets. `make test` installs what is missing, builds and
# runs every test; `make demo` runs the main job.
.PHONY: all deps build test demo bench-host clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake --preset linux
	cmake --build --preset linux

test: build
	ctest --preset linux

# The start-up example through genhost: CSV, picture and summary.
demo: build
	@mkdir -p out
	build/linux/genhost simulate build/linux/GENERATOR.so examples/startup.toml -o out/startup.csv --plot out/startup.png
	@echo "demo: wrote out/startup.csv and out/startup.png (library soft-start lines in out/startup.softstart.log)"

# Simulated steps per second for the start-up example at 1 kHz over 600 s,
# with and without CSV output. Not part of `make test`.
bench-host: build
	host/benchmark.sh build/linux/genhost build/linux/GENERATOR.so examples/startup.toml

clean:
	rm -rf build out dist
