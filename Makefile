# The two commands: `make run` starts the browser, `make test` builds and runs every test
# headless. Both first install whatever Debian packages are missing.
PRESET ?= dev
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench fuzz package clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./$(BUILD)/app/quenzar1

test: build
	@bash scripts/run-tests.sh $(PRESET)

# The .deb, in $(BUILD)/ (PRESET=release packages an optimised build).
package: build
	cmake --build --preset $(PRESET) --target package

# The benchmarks of the shell against the bare engine view, built in the same build (PRESET=release
# measures an optimised one). Prints the table; records go to bench/results/.
bench: build
	cmake --build --preset $(PRESET) -j $(JOBS) --target quenzar1_bench_bare quenzar1_bench_driver
	@bash bench/run $(BUILD)

# The registry reader's fuzzer, bounded (FUZZ_SECONDS), built with clang in build/fuzz. Its finds
# stay in build/fuzz/corpus for the next run (seeded from tests/fuzz/corpus), a crashing input in
# build/fuzz/crashes.
FUZZ_SECONDS ?= 300
fuzz: setup
	@bash tests/fuzz/run.sh $(FUZZ_SECONDS) build/fuzz/corpus

clean:
	rm -rf build
