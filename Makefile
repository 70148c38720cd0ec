# Top-level entry: every target configures and builds what it needs. Only
# build (and so demo and bench), demo, test and deps install the Debian
# packages they need; every other target checks for them and names the
# missing ones.
BUILD       ?= build
BUILD_SAN   ?= build-sanitize
BUILD_CLANG ?= build-clang
BUILD_FUZZ  ?= build-fuzz
JOBS        ?= $(shell nproc)
CMAKE_ARGS  ?=
# WERROR=ON makes every compiler warning an error in every build (CI does).
WERROR      ?= OFF
# Seconds per fuzz target of `make fuzz`; TEST_FUZZ_SECONDS=N makes `make test`
# end with a run of every target for N seconds, JOBS of them at a time (CI does).
FUZZ_SECONDS      ?= 60
TEST_FUZZ_SECONDS ?=

CONFIGURE = -DSLICEGRAFT_WERROR=$(WERROR) $(CMAKE_ARGS)
# The sets of packages that `make test` needs: the fuzz targets' runtimes too
# when it ends with their run.
TEST_SETS = test $(if $(TEST_FUZZ_SECONDS),fuzz)
CHECK_DEPS = @bash scripts/install-deps.sh --check

.PHONY: all deps build build-tests build-sanitize build-clang test test-normal test-unit test-sanitize \
        test-clang test-fuzz demo bench fuzz clean

all: build

# Everything that `make test` needs.
deps:
	@bash scripts/install-deps.sh $(TEST_SETS)

# The program, the fixture generator, the benchmark's tools and the manual
# page, without the tests and without installing what only they need.
build:
	@bash scripts/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLICEGRAFT_TESTS=OFF $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The same build folder with the tests (and the format check, once per tree).
build-tests:
	$(CHECK_DEPS) test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLICEGRAFT_TESTS=ON $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize:
	$(CHECK_DEPS) test
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DSLICEGRAFT_SANITIZE=ON -DSLICEGRAFT_TESTS=ON \
	  -DSLICEGRAFT_STYLE_CHECK=OFF $(CONFIGURE)
	cmake --build $(BUILD_SAN) -j $(JOBS)

# The second compiler: its own warnings, and the same output from its code.
build-clang:
	$(CHECK_DEPS) test
	cmake -S . -B $(BUILD_CLANG) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSLICEGRAFT_TESTS=ON -DSLICEGRAFT_STYLE_CHECK=OFF $(CONFIGURE)
	cmake --build $(BUILD_CLANG) -j $(JOBS)

# The whole suite: in the normal build, under ASan and UBSan, and built by clang,
# once what it needs is installed.
test: deps
	$(MAKE) test-normal test-sanitize test-clang $(if $(TEST_FUZZ_SECONDS),test-fuzz)

test-normal: build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The unit tests of the library folders alone (a few seconds).
test-unit: build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^unit$$'

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

test-clang: build-clang
	ctest --test-dir $(BUILD_CLANG) --output-on-failure -j $(JOBS)

test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) FUZZ_JOBS=$(JOBS)

demo: build
	@bash scripts/install-deps.sh demo
	bash scripts/demo.sh $(BUILD)

bench: build
	bash bench/run.sh $(BUILD)

# FUZZ_JOBS=N runs N targets at a time (default one after the other).
fuzz:
	$(CHECK_DEPS) fuzz
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSLICEGRAFT_FUZZ=ON -DSLICEGRAFT_TESTS=OFF $(CONFIGURE)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	FUZZ_JOBS=$(or $(FUZZ_JOBS),1) bash fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_CLANG) $(BUILD_FUZZ)
