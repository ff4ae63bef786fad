# Short commands. `make run` starts the terminal in a ready shop folder;
# `make test` builds and runs every test (normal, ASan+UBSan, and the clock
# under TSan).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
SHOP ?= shop
CTEST_FLAGS ?= --output-on-failure --timeout 600 -j $(JOBS)

.PHONY: all build run test test-normal test-asan test-tsan bench fuzz clean

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)

run: build
	./scripts/run-shop.sh build/bin/posterm $(SHOP)

test: test-normal test-asan test-tsan

test-normal: build
	cd build && ctest $(CTEST_FLAGS)

test-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPOS_SANITIZE=address
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest $(CTEST_FLAGS)

test-tsan:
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
	rm -rf build build-asan build-tsan build-fuzz
