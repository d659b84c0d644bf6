# Two commands do everything on a fresh Debian machine:
#   make demo   builds the module and shows it at work against the simulator
#   make test   builds everything and runs every test
BUILD := build
WINDOWS := $(BUILD)/windows
NATIVE := $(BUILD)/native
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps windows native test demo clean

all: windows

deps:
	@sh scripts/install-deps.sh

windows: deps
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DVORN_WINDOWS_BUILD=$(abspath $(WINDOWS)) >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

test: windows native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

demo: windows
	sh scripts/demo.sh

clean:
	rm -rf $(BUILD)
