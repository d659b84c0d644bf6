# Two commands do everything on a fresh Debian machine:
#   make demo   builds the module and shows it at work against the simulator
#   make test   builds everything and runs every test
BUILD := build
WINDOWS := $(BUILD)/windows
LINUX := $(BUILD)/linux
NATIVE := $(BUILD)/native
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps windows linux native test demo clean

all: windows linux

deps:
	@sh scripts/install-deps.sh

windows: deps
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

linux: deps
	cmake -S . -B $(LINUX) -DVORN_LINUX=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(LINUX) -j $(JOBS)

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DVORN_WINDOWS_BUILD=$(abspath $(WINDOWS)) \
	  -DVORN_LINUX_BUILD=$(abspath $(LINUX)) >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

test: windows linux native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

demo: windows
	sh scripts/demo.sh

clean:
	rm -rf $(BUILD)

# Fuzzing of the portable core: the libFuzzer targets of fuzz/, built with
# clang under ASan and UBSan in build/fuzz, each run for FUZZ_SECONDS on its
# corpus (fuzz/run.sh).
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz:
	@VORN_WITH_CLANG=1 sh scripts/install-deps.sh
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DVORN_FUZZ=ON >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzzers
	sh fuzz/run.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The benchmark: vorn.dll under Wine against the simulator, with a delay
# before every reply (BENCH_DELAY_MS, 20 ms); prints its table and writes
# docs/performance.md (bench/run.sh). Not part of `make test`.
.PHONY: bench
bench: windows
	sh bench/run.sh
