# Ramifex: `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE := examples/the-lighthouse-keeper.rfx

.PHONY: all deps deps-test configure configure-test build build-test run test deb clean format

all: build

# The program alone: what building and running it needs, no test tools, tests or benchmarks.
deps:
	@BUILD_DIR=$(BUILD_DIR) bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DRAMIFEX_BUILD_TESTS=OFF -DRAMIFEX_BUILD_BENCH=OFF

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/ramifex $(EXAMPLE)

# The whole suite: the test tools too, and tests and benchmarks switched on explicitly, so that a
# cache left by `make run` cannot leave them out.
deps-test:
	@BUILD_DIR=$(BUILD_DIR) bash scripts/install-deps.sh --tests

configure-test: deps-test
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DRAMIFEX_BUILD_TESTS=ON -DRAMIFEX_BUILD_BENCH=ON

build-test: configure-test
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build-test
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error \
	  -j $(JOBS)

# A Debian package of the programs and their resources: build/ramifex_<version>-1_<arch>.deb
deb: build-test
	cd $(BUILD_DIR) && cpack -G DEB

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
