# Vireloop: the two set-up commands, the benchmarks and the fuzz targets.
#   make run    install what is needed, build a release, start the program
#   make test   install, build with ASan and UBSan (leak checks on) and run
#               every test through ctest; build the tests in Release and run
#               them again; run each fuzz target over its corpus plus 20 s
#   make bench  install, build a release, run vireloop-bench
#   make soak   install, build a release, run the program against the
#               simulator under an X server for SOAK_SECONDS (default 600)
#   make fuzz   install, build the fuzz targets with Clang, run each for
#               FUZZ_SECONDS (default 60)

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/asan
RELEASE_TEST_DIR := build/release-tests
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 20
SOAK_SECONDS ?= 600

export ASAN_OPTIONS ?= abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all deps run test bench soak release asan release-tests fuzz fuzz-build clean

all: release

deps:
	@bash tools/install-deps.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOOP_BUILD_TESTS=OFF

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRELOOP_SANITIZE=ON

$(RELEASE_TEST_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOOP_BUILD_BENCH=OFF

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRELOOP_FUZZ=ON \
	  -DVIRELOOP_BUILD_TESTS=OFF -DVIRELOOP_BUILD_BENCH=OFF

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

asan: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

release-tests: deps $(RELEASE_TEST_DIR)/build.ninja
	cmake --build $(RELEASE_TEST_DIR) -j $(JOBS)

fuzz-build: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target vireloop_fuzz_targets

run: release
	$(RELEASE_DIR)/bin/vireloop

test: asan release-tests fuzz-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(RELEASE_TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_DIR) && FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) ctest --output-on-failure -j $(JOBS) \
	  --timeout $$(( $(TEST_FUZZ_SECONDS) + 600 ))

fuzz: fuzz-build
	cd $(FUZZ_DIR) && FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --output-on-failure -j $(JOBS) \
	  --timeout $$(( $(FUZZ_SECONDS) + 600 ))

bench: release
	$(RELEASE_DIR)/bench/vireloop-bench

soak: release
	QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 tools/xvfb-exec.sh $(RELEASE_DIR)/bench/vireloop-soak \
	  --seconds $(SOAK_SECONDS)

clean:
	rm -rf build
