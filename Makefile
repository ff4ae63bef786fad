# Short commands. `make run` starts the terminal in a ready shop folder;
# `make report` writes the sales report page of that shop (shop/report.html);
# `make test` builds and runs every test (normal, ASan+UBSan, and the clock
# under TSan). `make install` puts the programs under PREFIX (inside DESTDIR
# when given); `make deb` makes the Debian package. Each first installs what
# it needs when it is missing (scripts/setup.sh), and so does `make check`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run three per core: most of their time they wait on the programs they
# run and on the fake clock (a day change is about 6 s of waiting), so fewer
# would leave the cores idle.
TEST_JOBS ?= $(shell expr $(JOBS) \* 3)
CMAKE ?= cmake
SHOP ?= shop
PREFIX ?= /usr/local
DESTDIR ?=
CTEST_FLAGS ?= --output-on-failure --timeout 600 -j $(TEST_JOBS)
# The tests' shops and other temporaries go to memory (/dev/shm) when
# programs can be written and run there: each test throws its own away, and a
# disk's flushes (the terminal syncs every record) would only make the tests
# wait. The power cuts the records must survive are the simulator's (label
# powercut), not the disk's. TEST_TMPDIR= keeps the usual TMPDIR.
TEST_TMPDIR ?= $(shell d=$$(mktemp -d /dev/shm/posterm-probe.XXXXXX 2>/dev/null) && \
    printf '\043!/bin/sh\n' >"$$d/run" && chmod +x "$$d/run" && "$$d/run" && echo /dev/shm; \
    [ -n "$$d" ] && rm -rf "$$d")
# ctest in a build folder, with a TMPDIR of the run's own in TEST_TMPDIR;
# afterwards the run fails when its tests left anything there, or the fake
# clock's files of a program they started in /dev/shm (scripts/run-tests.sh).
RUN_TESTS = TEST_TMPDIR=$(TEST_TMPDIR) ./scripts/run-tests.sh

# A relative PREFIX names no one place (the install reads it from whatever
# folder it runs in): refused before anything is built.
ifneq ($(filter install,$(MAKECMDGOALS)),)
ifeq ($(filter /%,$(PREFIX)),)
$(error make install: PREFIX must be an absolute path, not "$(PREFIX)")
endif
endif

.PHONY: all build run report install deb setup-run setup-check setup-test setup-deb test sanitizer-builds test-normal test-asan test-tsan bench fuzz format clean

all: build

# The tests' builds treat warnings as errors; what a user builds to run or
# install does not (POS_WERROR).
define configure-normal
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_WERROR=ON
endef

define build-normal
	$(configure-normal)
	$(CMAKE) --build build -j $(JOBS)
endef

define configure-user
	$(CMAKE) -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TESTS=OFF -DPOS_WERROR=OFF
endef

build:
	$(build-normal)

# The terminal alone, in a folder of its own: no tests, so no GoogleTest, and
# build/ is left to the tests (the screen test runs `make run` beside them).
# The launcher in build-run/bin links to scripts/posterm-shop and starts the
# posterm beside it.
run: setup-run
	$(configure-user)
	$(CMAKE) --build build-run -j $(JOBS) --target posterm
	./build-run/bin/posterm-shop $(SHOP)

# Everything that is installed, built as `make run` builds.
install: setup-run
	$(configure-user)
	$(CMAKE) --build build-run -j $(JOBS)
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build-run --prefix "$(PREFIX)"

# posterm_<version>_<arch>.deb in this folder, from the install rules: built
# as `make run` builds, in a folder of its own with Debian's hardening flags.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: setup-deb
	$(CMAKE) -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TESTS=OFF -DPOS_WERROR=OFF \
	    -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	$(CMAKE) --build build-deb -j $(JOBS)
	rm -rf build-deb/deb
	cd build-deb && cpack -G DEB -B "$(CURDIR)/build-deb/deb"
	cp build-deb/deb/posterm_*.deb .

# The sales report of the shop of `make run`, built the same way; the shop
# folder is prepared as `make run` prepares it, so a fresh clone has one.
report: setup-run
	./scripts/posterm-shop --prepare -- "$(SHOP)"
	$(configure-user)
	$(CMAKE) --build build-run -j $(JOBS) --target posreport
	build-run/bin/posreport -o $(SHOP)/report.html $(SHOP)

setup-run:
	./scripts/setup.sh run

setup-check:
	./scripts/setup.sh check

setup-test:
	./scripts/setup.sh test

setup-deb:
	./scripts/setup.sh deb

# The same build type as the normal build: the test programs that only start
# the real programs compile there with the normal build's very flags, and the
# sanitizer options' -Og holds over the build type's -O2 everywhere else.
define configure-asan
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_SANITIZE=address -DPOS_WERROR=ON
endef

define configure-tsan
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_SANITIZE=thread -DPOS_WERROR=ON
endef

# Every test of the three builds. The sanitizer builds compile while the
# normal build's tests run: those tests spend much of their time waiting on
# the programs they start and on the fake clock, which leaves the cores to
# the compiler. The builds' output goes to build-asan/build.log and is shown
# when they fail. Ends with the ten slowest tests, where a shorter run starts.
test: setup-test
	$(build-normal)
	$(configure-asan)
	$(configure-tsan)
	@log=build-asan/build.log; \
	$(MAKE) --no-print-directory sanitizer-builds >$$log 2>&1 & builds=$$!; \
	echo "make test: the sanitizer builds compile beside the normal build's tests (output in $$log)"; \
	$(RUN_TESTS) build $(CTEST_FLAGS); tested=$$?; \
	[ $$tested -eq 0 ] || echo "make test: the normal build's tests failed; waiting for the sanitizer builds"; \
	wait $$builds || { cat $$log; echo "make test: the sanitizer builds failed (output above)"; exit 1; }; \
	exit $$tested
	$(RUN_TESTS) build-asan $(CTEST_FLAGS)
	$(RUN_TESTS) build-tsan $(CTEST_FLAGS) -L clock
	@./scripts/slowest-tests.sh build build-asan build-tsan

# Only the clock's tests run under ThreadSanitizer, so only they are built;
# beside the ASan build, whose last files leave cores idle.
sanitizer-builds:
	$(CMAKE) --build build-tsan -j $(JOBS) --target clock_test & tsan=$$!; \
	$(CMAKE) --build build-asan -j $(JOBS); asan=$$?; \
	wait $$tsan && exit $$asan

test-normal: setup-test
	$(build-normal)
	$(RUN_TESTS) build $(CTEST_FLAGS)

test-asan: setup-test
	$(configure-asan)
	$(CMAKE) --build build-asan -j $(JOBS)
	$(RUN_TESTS) build-asan $(CTEST_FLAGS)

test-tsan: setup-test
	$(configure-tsan)
	$(CMAKE) --build build-tsan -j $(JOBS) --target clock_test
	$(RUN_TESTS) build-tsan $(CTEST_FLAGS) -L clock

bench: build
	./bench/run.sh

# The quick loop: the normal build's tests labelled `quick`, which are all but
# the tmux screen test, the valgrind run, the browser test, the power-cut
# replays and the slow tests (kills at every step, checkouts until a day
# change or a full disk, the Debian package and lintian); no sanitizer
# builds. It builds only the programs those tests run (check_programs;
# tests/CMakeLists.txt says which labels are left out), after installing what
# they need when it is missing (scripts/setup.sh check).
.PHONY: check
check: setup-check
	$(configure-normal)
	$(CMAKE) --build build -j $(JOBS) --target check_programs
	$(RUN_TESTS) build $(CTEST_FLAGS) -L quick

fuzz:
	./fuzz/run.sh

# Lays out every C++ source as .clang-format says (Debian's clang-format).
format:
	@command -v clang-format >/dev/null 2>&1 || { echo "make format needs clang-format (apt-get install clang-format)" >&2; exit 1; }
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build build-run build-deb build-asan build-tsan build-fuzz posterm_*.deb
