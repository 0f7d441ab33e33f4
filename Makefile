# The two commands: `make run` starts the browser, `make test` builds and runs every test
# headless. Both first install whatever Debian packages they need and are missing (make run
# what building and running need, make test the test tools as well). `make check` is the
# everyday set of a few minutes: the unit, window and lint tests and the end-to-end tests on
# X11; it installs only what those use (the test desktop and the accessibility tools), so that
# it runs without root where they are there.
#
# Every build goes below BUILD_ROOT (default: build, in the checkout); set it to a folder
# elsewhere to build from a read-only checkout: make test BUILD_ROOT=/tmp/quenzar1-build
PRESET ?= dev
BUILD_ROOT ?= build
BUILD := $(BUILD_ROOT)/$(PRESET)
JOBS ?= $(shell nproc)
export BUILD_ROOT

.PHONY: all setup setup-check setup-test setup-bench configure build run test check bench fuzz package clean

all: build

setup:
	@bash scripts/setup.sh run

setup-check:
	@bash scripts/setup.sh check

setup-test:
	@bash scripts/setup.sh test

setup-bench:
	@bash scripts/setup.sh bench

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake --preset $(PRESET) -B $(BUILD); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/quenzar1

test: setup-test build
	@bash scripts/run-tests.sh $(PRESET)

check: setup-check build
	@bash scripts/run-tests.sh $(PRESET) check

# The .deb, built as Debian builds a package (scripts/package.sh): the release preset with
# Debian's build flags and hardening, in $(BUILD_ROOT)/release/deb/.
package: setup
	@bash scripts/package.sh $(BUILD_ROOT)/release

# The benchmarks of the shell against the bare engine view, built in the same build (PRESET=release
# measures an optimised one). Prints the table; it, the records and the pictures go to
# bench/results/ ($(BUILD_ROOT)/bench-results/ where the checkout cannot be written).
# BENCH_ARGS passes options to bench/run.py (BENCH_ARGS="--pairs 30 --only cold"); BENCH_CPUS
# pins the bench's desktop to those cores (BENCH_CPUS=8-13).
bench: setup-bench build
	cmake --build $(BUILD) -j $(JOBS) --target quenzar1_bench_bare quenzar1_bench_driver
	@bash bench/run $(BUILD) $(BENCH_ARGS)

# The registry reader's fuzzer, bounded (FUZZ_SECONDS), built with clang in $(BUILD_ROOT)/fuzz.
# Its finds stay in $(BUILD_ROOT)/fuzz/corpus for the next run (seeded from tests/fuzz/corpus), a
# crashing input in $(BUILD_ROOT)/fuzz/crashes.
FUZZ_SECONDS ?= 300
fuzz: setup-test
	@bash tests/fuzz/run.sh $(FUZZ_SECONDS) $(BUILD_ROOT)/fuzz/corpus

clean:
	rm -rf $(BUILD_ROOT)
