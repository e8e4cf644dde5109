# Wraps the CMake presets. `make test` installs what is missing, builds and
# runs every test; `make demo` runs the main job.
.PHONY: all deps build test clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake --preset linux
	cmake --build --preset linux

test: build
	ctest --preset linux

clean:
	rm -rf build out dist
