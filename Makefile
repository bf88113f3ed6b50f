# The README's two commands are `sh ./quillpost.sh run` and `sh ./quillpost.sh test`:
# that script installs make and the rest, then runs these targets (every test
# runs once: a test that fails has failed):
#   make run   installs what is missing, builds and starts quillpost
#   make test  installs what is missing, builds and runs every test
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# How many tests run at a time.
CTEST_JOBS ?= $(JOBS)

.PHONY: all deps test-deps build-dir build build-with-tests run test bench fuzz clean

all: build

# What the program needs to build and run.
deps:
	bash scripts/install-deps.sh

# That, and what the tests need (their servers never run as system services).
test-deps:
	bash scripts/install-deps.sh --test

# A build folder left by a run as another user (root) is said, not a CMake error.
build-dir:
	bash scripts/check-build-dir.sh $(BUILD_DIR)

build: deps build-dir
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQP_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-with-tests: test-deps build-dir
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQP_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/quillpost

test: build-with-tests
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(CTEST_JOBS) --timeout 900 --output-junit $(abspath $(BUILD_DIR))/ctest-results.xml

# Every fuzz target for FUZZ_SECONDS each (default 10 minutes), at most the
# machine's cores minus two at a time; reproducers under $(BUILD_DIR)/fuzz/findings.
FUZZ_SECONDS ?= 600
fuzz: test-deps
	cmake -DSRC=tests/fuzz -DBIN=$(abspath $(BUILD_DIR))/fuzz -DCXX=clang++ -DJOBS=$(JOBS) -P tests/fuzz/build-fuzz.cmake
	bash tests/fuzz/fuzz-all.sh $(abspath $(BUILD_DIR))/fuzz $(FUZZ_SECONDS)

bench: build-with-tests
	bash bench/run-all.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
