# The commands a player or CI needs: `make play` and `make test`; `make web` for the browser.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build play web web-build test-web test test-plain build-sanitize test-sanitize check-format bench fuzz fuzz-smoke clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

play: build
	./build/skyport $(ARGS)

# The game as a web page in build-web/site (Emscripten and the libraries from Debian, see web/), served
# on 127.0.0.1 for a local look (ARGS="--port N").
web-build:
	JOBS=$(JOBS) bash web/build-site.sh

web: web-build
	python3 web/serve.py $(ARGS)

# The page in a headless browser, played with touches; pictures and figures in build-web/browser-test.
test-web: deps web-build
	python3 web/test/websocket-test.py
	python3 web/test/stamp-test.py
	python3 web/test/browser-test.py build-web/site build-web/browser-test

test-plain: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYPORT_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The sanitizer build uses clang: its UndefinedBehaviorSanitizer also checks float-to-integer overflow,
# and the same build carries the fuzz targets.
build-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DSKYPORT_WERROR=ON -DSKYPORT_SANITIZE=ON -DSKYPORT_FUZZ=ON
	cmake --build build-sanitize -j $(JOBS)

test-sanitize: build-sanitize
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

check-format: deps
	bash tools/check-format.sh

test: check-format test-plain test-sanitize fuzz-smoke test-web

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSKYPORT_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bash bench/run.sh build-bench

# Fuzzing under clang with the sanitizers. `make fuzz` runs each target for FUZZ_SECONDS in an optimised
# build, keeping what it learns in build-fuzz/corpus; `make fuzz-smoke` (part of `make test`) runs each
# for a few seconds, repeatably, in the sanitizer build. Crashes are written beside the corpus.
FUZZ_SECONDS ?= 600
# $(1): build folder, $(2): seconds per target, $(3): extra libFuzzer flags
define fuzz_run
	mkdir -p $(1)/corpus/scene $(1)/corpus/console
	$(1)/fuzz/fuzz_scene -max_total_time=$(2) -max_len=65536 -dict=fuzz/scene/scene.dict $(3) \
	  -artifact_prefix=$(1)/scene- $(1)/corpus/scene scenes scenes/prefabs
	$(1)/fuzz/fuzz_console -max_total_time=$(2) -max_len=1024 -len_control=0 -dict=fuzz/console/console.dict $(3) \
	  -artifact_prefix=$(1)/console- $(1)/corpus/console fuzz/console/seeds
endef

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYPORT_FUZZ=ON -DSKYPORT_SANITIZE=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_scene fuzz_console
	$(call fuzz_run,build-fuzz,$(FUZZ_SECONDS),)

fuzz-smoke: build-sanitize
	$(call fuzz_run,build-sanitize,15,-seed=1)

clean:
	rm -rf build build-test build-asan build-sanitize build-bench build-fuzz build-web
