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

clean:
	rm -rf build
