# Short commands. `make run` starts the terminal in a ready shop folder;
# `make test` builds and runs every test (normal, ASan+UBSan, and the clock
# under TSan). Both first install what they need when it is missing
# (scripts/setup.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run two per core: most of their time they wait on the programs they
# run (and on the fake clock), so half as many would leave the cores idle.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)
CMAKE ?= cmake
SHOP ?= shop
CTEST_FLAGS ?= --output-on-failure --timeout 600 -j $(TEST_JOBS)

.PHONY: all build run setup-run setup-test test test-normal test-asan test-tsan bench fuzz clean

all: build

define build-normal
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)
endef

build:
	$(build-normal)

# The terminal alone, in a folder of its own: no tests, so no GoogleTest, and
# build/ is left to the tests (the screen test runs `make run` beside them).
run: setup-run
	$(CMAKE) -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TESTS=OFF
	$(CMAKE) --build build-run -j $(JOBS) --target posterm
	./scripts/run-shop.sh build-run/bin/posterm $(SHOP)

setup-run:
	./scripts/setup.sh run

setup-test:
	./scripts/setup.sh test

# Ends with the ten slowest tests of the three runs, where a shorter run starts.
test: test-normal test-asan test-tsan
	@./scripts/slowest-tests.sh build build-asan build-tsan

test-normal: setup-test
	$(build-normal)
	cd build && ctest $(CTEST_FLAGS)

test-asan: setup-test
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPOS_SANITIZE=address
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest $(CTEST_FLAGS)

test-tsan: setup-test
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_SANITIZE=thread
	$(CMAKE) --build build-tsan -j $(JOBS) --target clock_test
	cd build-tsan && ctest $(CTEST_FLAGS) -L clock

bench: build
	./bench/run.sh

# The quick loop: the normal build and its tests, without the sanitizer
# builds and the tmux screen test.
.PHONY: check
check: build
	cd build && ctest $(CTEST_FLAGS) -LE screen

fuzz:
	./fuzz/run.sh

clean:
	rm -rf build build-run build-asan build-tsan build-fuzz
