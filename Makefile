# Two commands set everything up: `make run` and `make test`. Both install what is missing first:
# `make run` what building and running need, `make test` that and the test tools.
FUZZ_SECONDS ?= 60
# Package timestamps are the last commit's, read once, so that one commit gives the same bytes.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null)
endif
SOURCES = $(shell git ls-files '*.cpp' '*.h')

# Without a display kippu cannot start: say so before building anything.
ifneq ($(filter run,$(MAKECMDGOALS)),)
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
$(error kippu needs a graphical display, but DISPLAY and WAYLAND_DISPLAY are both unset)
endif
endif

.PHONY: run test deps deps-run deps-bench build asan-test fuzz format format-check clean screenshot \
	bench package package-test

deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

run: deps-run
	cmake --preset run
	cmake --build --preset run
	./build/run/kippu

build: deps
	cmake --preset dev
	cmake --build --preset dev

test: build
	ctest --preset dev

screenshot: build
	scripts/screenshot

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

deps-bench:
	@scripts/install-deps bench

# Start-up time, memory and processor time against the floor program, each round's ratio, and
# the in-process figures.
bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench -j2
	bench/run.py build/bench

# The Debian package from the release build, checked by lintian (errors and warnings fail).
package: export SOURCE_DATE_EPOCH := $(SOURCE_DATE_EPOCH)
package: deps
	cmake --preset release
	cmake --build --preset release -j2
	@test -x build/release/kippu || { echo "package: build/release/kippu is not built"; exit 1; }
	cd build/release && cpack -G DEB
	@# lintian leaves some of its temporary files behind: they go into the build folder.
	rm -rf build/release/lintian-tmp && mkdir build/release/lintian-tmp
	TMPDIR=$(CURDIR)/build/release/lintian-tmp lintian -EvIL +pedantic --fail-on error,warning \
		build/release/kippu_*.deb

# What the package does on a system: hardening, the same bytes from another folder, and a real
# apt-get install into a throwaway Debian root under build/ (cached there between runs).
package-test: export SOURCE_DATE_EPOCH := $(SOURCE_DATE_EPOCH)
package-test: package
	cmake --preset bench
	cmake --build --preset bench --target xwatch
	scripts/package-test build/release build/bench/bench/xwatch

# Bounded fuzz run of the count conversion; a crash or a mismatch fails it. What it finds goes to
# build/fuzz/corpus; `build/fuzz/fuzz/convert_count_fuzzer -merge=1 fuzz/corpus build/fuzz/corpus`
# keeps the inputs that add coverage, and make test replays fuzz/inputs and fuzz/corpus.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/convert_count_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=64 \
		-print_final_stats=1 build/fuzz/corpus fuzz/corpus fuzz/inputs

format:
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
