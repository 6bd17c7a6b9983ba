# The two commands of the project: `make run` plays a local game, `make test` runs every test.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR    := $(BUILD)/run
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
PREFIX     ?= /usr/local

.PHONY: all build test run bench fuzz install deb clean format

all: build

build:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZIDIVOZO_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A local game in this terminal, played in a scratch folder so the source tree stays clean.
run: build
	mkdir -p $(RUN_DIR)
	cp -n examples/game.cfg examples/DOOR.SYS $(RUN_DIR)/ 2>/dev/null || true
	cd $(RUN_DIR) && ../zidivozo game.cfg

# The binary, its manual page and the sample files under PREFIX (DESTDIR is honoured too).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, in build/.
deb: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIDIVOZO_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do echo "== $$f"; \
	  mkdir -p $(CURDIR)/$(FUZZ_BUILD)/corpus/$$(basename $$f); \
	  $$f -max_total_time=20 -print_final_stats=1 $(CURDIR)/$(FUZZ_BUILD)/corpus/$$(basename $$f) $(CURDIR)/fuzz/seeds/$$(basename $$f) || exit 1; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
