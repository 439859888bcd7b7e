# The two commands a player or CI needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build play test test-plain test-sanitize bench fuzz fuzz-smoke clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

play: build
	./build/skyport $(ARGS)

test-plain: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYPORT_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSKYPORT_WERROR=ON -DSKYPORT_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

test: test-plain test-sanitize

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSKYPORT_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bash bench/run.sh build-bench

# Fuzzing under clang with the sanitizers: each target for FUZZ_SECONDS, or 20 s each for the smoke run.
# New inputs collect in build-fuzz/corpus; crashes are written to build-fuzz/.
FUZZ_SECONDS ?= 600
define fuzz_run
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYPORT_FUZZ=ON -DSKYPORT_SANITIZE=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_scene fuzz_console
	mkdir -p build-fuzz/corpus/scene build-fuzz/corpus/console
	./build-fuzz/fuzz/fuzz_scene -max_total_time=$(1) -max_len=65536 -dict=fuzz/scene/scene.dict \
	  -artifact_prefix=build-fuzz/scene- build-fuzz/corpus/scene scenes scenes/prefabs
	./build-fuzz/fuzz/fuzz_console -max_total_time=$(1) -dict=fuzz/console/console.dict \
	  -artifact_prefix=build-fuzz/console- build-fuzz/corpus/console fuzz/console/seeds
endef

fuzz: deps
	$(call fuzz_run,$(FUZZ_SECONDS))

fuzz-smoke: deps
	$(call fuzz_run,20)

clean:
	rm -rf build build-test build-asan build-bench build-fuzz
