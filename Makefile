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

demo: windows linux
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

# The benchmark: vorn.dll under Wine and libvorn.so.1 natively, side by
# side, against the simulator, with a delay before every reply
# (BENCH_DELAY_MS, 20 ms); prints its table and writes docs/performance.md
# (bench/run.sh). Not part of `make test`.
.PHONY: bench
bench: windows linux
	sh bench/run.sh

# ---- Install and release packages --------------------------------------------
# make install: what `make` builds for Linux, under $(DESTDIR)$(PREFIX):
# bin/vorn; in $(LIBDIR) the library libvorn.so.VERSION with its links
# libvorn.so.1 (the soname) and libvorn.so, and pkgconfig/vorn.pc;
# include/vorn_module.h, the manual page share/man/man1/vorn.1 and its
# Russian translation share/man/ru/man1/vorn.1, the Prometheus alerting
# rules share/vorn/vorn.rules.yml, the bash completion
# share/bash-completion/completions/vorn (where bash-completion looks, under
# /usr/local/share and /usr/share, or beside the bin folder of the vorn it
# completes) and the catalog of each language of po/LINGUAS,
# share/locale/LANGUAGE/LC_MESSAGES/vorn.mo (where vorn looks, beside its
# bin folder). install-files installs them without
# building first, and stops where the Linux build is missing.
# LIBDIR is relative to PREFIX: lib, or a multiarch folder such as
# lib/x86_64-linux-gnu.
# make dist: the release packages in dist/ (scripts/dist.sh), the same bytes
# from any clean clone; their times are the last commit's.
# make deb: the Debian source package and the packages libvorn1, libvorn-dev
# and vorn, built from debian/ in a copy of the tree under build/deb, as
# root in a clean Debian root made once under build/deb-root, and linted
# (scripts/deb.sh).
PREFIX ?= /usr/local
LIBDIR ?= lib
VERSION := $(shell sed -n 1p VERSION)
# The Linux build that install-files installs from.
LINUX_OUT := $(LINUX)
DIST := dist
INSTALL ?= install
LIB := $(DESTDIR)$(PREFIX)/$(LIBDIR)
LANGUAGES := $(shell grep -v '^\#' po/LINGUAS)
.PHONY: install install-files dist deb

install: all
	@$(MAKE) --no-print-directory install-files

install-files:
	@missing=; for file in vorn libvorn.so.$(VERSION) $(LANGUAGES:%=locale/%/LC_MESSAGES/vorn.mo); do \
	  [ -f $(LINUX_OUT)/$$file ] || missing="$$missing $$file"; done; \
	  [ -z "$$missing" ] || { echo "make install-files: $(LINUX_OUT) lacks$$missing: run make linux first" >&2; exit 1; }
	$(INSTALL) -d '$(DESTDIR)$(PREFIX)/bin' '$(LIB)/pkgconfig' \
	  '$(DESTDIR)$(PREFIX)/include' '$(DESTDIR)$(PREFIX)/share/man/man1' \
	  '$(DESTDIR)$(PREFIX)/share/man/ru/man1' \
	  '$(DESTDIR)$(PREFIX)/share/vorn' '$(DESTDIR)$(PREFIX)/share/bash-completion/completions'
	$(INSTALL) -m 755 $(LINUX_OUT)/vorn '$(DESTDIR)$(PREFIX)/bin/vorn'
	$(INSTALL) -m 644 $(LINUX_OUT)/libvorn.so.$(VERSION) '$(LIB)/libvorn.so.$(VERSION)'
	ln -sfn libvorn.so.$(VERSION) '$(LIB)/libvorn.so.1'
	ln -sfn libvorn.so.1 '$(LIB)/libvorn.so'
	sed -e 's|@PREFIX@|$(PREFIX)|' -e 's|@LIBDIR@|$(LIBDIR)|' -e 's|@VERSION@|$(VERSION)|' \
	  module/vorn.pc.in >'$(LIB)/pkgconfig/vorn.pc'
	chmod 644 '$(LIB)/pkgconfig/vorn.pc'
	$(INSTALL) -m 644 module/vorn_module.h '$(DESTDIR)$(PREFIX)/include/vorn_module.h'
	$(INSTALL) -m 644 man/vorn.1 '$(DESTDIR)$(PREFIX)/share/man/man1/vorn.1'
	$(INSTALL) -m 644 man/ru/vorn.1 '$(DESTDIR)$(PREFIX)/share/man/ru/man1/vorn.1'
	$(INSTALL) -m 644 prometheus/vorn.rules.yml '$(DESTDIR)$(PREFIX)/share/vorn/vorn.rules.yml'
	$(INSTALL) -m 644 bash-completion/vorn \
	  '$(DESTDIR)$(PREFIX)/share/bash-completion/completions/vorn'
	for language in $(LANGUAGES); do \
	  $(INSTALL) -d "$(DESTDIR)$(PREFIX)/share/locale/$$language/LC_MESSAGES" && \
	  $(INSTALL) -m 644 $(LINUX_OUT)/locale/$$language/LC_MESSAGES/vorn.mo \
	    "$(DESTDIR)$(PREFIX)/share/locale/$$language/LC_MESSAGES/vorn.mo" || exit 1; \
	done
	@if [ -z '$(DESTDIR)' ] && [ "$$(id -u)" = 0 ]; then set -x; ldconfig; fi

dist: all
	sh scripts/dist.sh $(WINDOWS) $(LINUX) $(DIST)

deb: deps
	sh scripts/deb.sh $(BUILD)/deb
