# Vireloop: the two set-up commands and the benchmarks.
#   make run    install what is needed, build a release, start the program
#   make test   install, build with ASan and UBSan, run every test through ctest
#   make bench  install, build a release, run vireloop-bench

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/asan

export ASAN_OPTIONS ?= detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all deps run test bench release asan clean

all: release

deps:
	@bash tools/install-deps.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOOP_BUILD_TESTS=OFF

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRELOOP_SANITIZE=ON

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

asan: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/bin/vireloop

test: asan
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: release
	$(RELEASE_DIR)/bench/vireloop-bench

clean:
	rm -rf build
