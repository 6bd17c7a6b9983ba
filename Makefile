# The two commands of the project: `make run` plays a local game, `make test` runs every test.
# `make run-remote` plays a game with a caller on telnet.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR    := $(BUILD)/run
REMOTE_DIR := $(BUILD)/run-remote
REMOTE     := 127.0.0.1:2323
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
PREFIX     ?= /usr/local

.PHONY: all build door test run run-remote bench fuzz install uninstall deb clean format

all: build

# The door alone, and what installing it takes: no test framework needed.
DOOR_TARGETS := zidivozo zidivozo_doc

# The build folder configured; TESTS=ON insists on the tests, AUTO builds them where GoogleTest is.
configure = cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIDIVOZO_TESTS=$(1) >/dev/null

# The web page's terminal, xterm.js as web/package-lock.json pins it (the door needs none of it).
XTERM := web/node_modules/@xterm/xterm/lib/xterm.js
$(XTERM): web/package.json web/package-lock.json
	@command -v npm >/dev/null || { echo "the web page needs npm: apt-get install npm"; exit 1; }
	cd web && npm ci --no-audit --no-fund
	touch $@

# Everything: the door, its tests and the benchmarks (these where GoogleTest is installed).
build: $(XTERM)
	$(call configure,AUTO)
	cmake --build $(BUILD) -j $(JOBS)

door:
	$(call configure,AUTO)
	cmake --build $(BUILD) -j $(JOBS) --target $(DOOR_TARGETS)

test: $(XTERM)
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZIDIVOZO_SANITIZE=ON -DZIDIVOZO_TESTS=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A local game in this terminal, played in a scratch folder so the source tree stays clean. A run
# the sysop ends (F8, Ctrl-C) ends with code 1 and its reason on the terminal: no failure of make.
run: door
	mkdir -p $(RUN_DIR)
	cp -n examples/game.cfg examples/DOOR.SYS $(RUN_DIR)/ 2>/dev/null || true
	cd $(RUN_DIR) && { ../zidivozo game.cfg || [ $$? -eq 1 ]; }

# A door on COM1 that waits for one telnet caller; `telnet 127.0.0.1 2323` in another terminal
# plays it. This terminal shows the sysop's screen once the caller is in. The run's log is
# run.log there: a run that ends with code 1 fails make only when the log holds a failure (a
# port already taken), not when the sysop or the caller ended it.
run-remote: door
	mkdir -p $(REMOTE_DIR)
	cp -n examples/game.cfg $(REMOTE_DIR)/ 2>/dev/null || true
	cp examples/DOOR-COM1.SYS $(REMOTE_DIR)/DOOR.SYS
	rm -f $(REMOTE_DIR)/run.log
	@echo "The door waits for a caller on $(REMOTE): in another terminal, telnet $(subst :, ,$(REMOTE))"
	@echo "(Ctrl-C here stops the wait.)"
	cd $(REMOTE_DIR) && { ZIDIVOZO_LOG=run.log ZIDIVOZO_COM1=listen:$(REMOTE),telnet,utf8 \
	  $(abspath $(BUILD))/zidivozo game.cfg || { [ $$? -eq 1 ] && ! grep -q ': failure: ' run.log; }; }

# The binary, its manual page and the sample files under PREFIX (DESTDIR is honoured too).
install: door
	cmake --install $(BUILD) --prefix $(PREFIX)

# What `make install` put under the same PREFIX (and DESTDIR) removed again; folders other
# programs share (games/, share/man/man6/) stay.
uninstall: door
	cmake -DBUILD=$(abspath $(BUILD)) -DPREFIX=$(PREFIX) -P cmake/uninstall.cmake

# A Debian package of the same, in build/.
deb: door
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
