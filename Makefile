# Two commands set everything up: `make run` and `make test`. Both install what is missing first.
FUZZ_SECONDS ?= 60
SOURCES = $(shell git ls-files '*.cpp' '*.h')

# Without a display Qt aborts with several lines; say it in one before building anything.
ifneq ($(filter run,$(MAKECMDGOALS)),)
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
$(error kippu needs a graphical display, but DISPLAY and WAYLAND_DISPLAY are both unset)
endif
endif

.PHONY: run test deps build asan-test fuzz format format-check clean screenshot bench package

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev

test: build
	ctest --preset dev

run: build
	./build/dev/kippu

screenshot: build
	scripts/screenshot

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# Start-up time and memory against the floor program, plus the in-process figures.
bench: deps
	cmake --preset release
	cmake --build --preset release -j2
	bench/run.py build/release

# The Debian package from the release build, checked by lintian (errors fail).
package: deps
	cmake --preset release
	cmake --build --preset release -j2
	@test -x build/release/kippu || { echo "package: build/release/kippu is not built"; exit 1; }
	cd build/release && cpack -G DEB
	lintian --fail-on error build/release/kippu_*.deb

# Bounded fuzz run of the count conversion; a crash or a mismatch fails it.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/convert_count_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=64 \
		-print_final_stats=1 build/fuzz/corpus fuzz/inputs

# Time from the call until a box is up and painted, up to a 1,000,000-character message.

format:
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
