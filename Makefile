# The two commands: `make run` shows the bundled sample, `make test` builds
# and runs every test. Both install what the build needs first.
BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
SAMPLE := samples/sample.cgm

.PHONY: all deps build build-run run test check-sanitize check-fuzz check-valgrind update-regression bench clean \
        install deb check-install check-deb web web-serve check-web

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANT_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The viewer alone, with only what running it needs installed.
build-run:
	@bash scripts/install-deps.sh --run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Opens the sample in a window; where no display can be opened, exports its
# pictures as PNG files instead.
run: build-run
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && $(BUILD)/zant $(SAMPLE); then :; else \
	  mkdir -p $(BUILD)/sample-png && rm -f $(BUILD)/sample-png/*.png && \
	  $(BUILD)/zant-export --out $(BUILD)/sample-png $(SAMPLE) && \
	  echo && echo "No display: the sample's pictures are in $(BUILD)/sample-png/"; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Renews the reference pictures of the picture regression test (on purpose,
# after looking at what changed).
update-regression: build
	bash tests/regression/update.sh $(BUILD)

# The test suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize:
	@bash scripts/install-deps.sh --checks
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DZANT_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# A short run of every fuzz target, seeded with the bundled sample and the
# corpus files beside this repository.
FUZZ_SECONDS ?= 30
check-fuzz:
	@bash scripts/install-deps.sh --checks
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZANT_FUZZ=ON -DZANT_WINDOW=OFF -DZANT_TESTS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	bash fuzz/run.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# valgrind memcheck of the exporter over every corpus file, zooming, panning
# and restarting (slow: minutes, not for CI).
check-valgrind: build
	@bash scripts/install-deps.sh --checks
	bash scripts/valgrind-corpus.sh $(BUILD)

# The benchmarks, in an optimised build of their own.
bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON -DZANT_TESTS=OFF -DZANT_WINDOW=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/zant_bench
	python3 bench/run --no-build

# Installs zant, zant-export and zant-thumbnail (stripped), their manual
# pages, the bash completion, the desktop entry, the thumbnailer entry and
# the MIME type under $(PREFIX); DESTDIR stages the files under another root
# (for packaging). Only the programs are built for it, without the tests or
# what they need. Installing into the live system also refreshes the MIME
# and desktop databases there.
PREFIX ?= /usr/local
DESTDIR ?=
install: build-run
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX) --strip
	@if [ -z "$(DESTDIR)" ]; then \
	  if command -v update-mime-database >/dev/null 2>&1; then \
	    update-mime-database "$(PREFIX)/share/mime" || true; fi; \
	  if command -v update-desktop-database >/dev/null 2>&1; then \
	    update-desktop-database -q "$(PREFIX)/share/applications" || true; fi; \
	fi

# The Debian package, built by cpack into $(BUILD)/zant_VERSION-1_ARCH.deb.
deb: build-run
	cd $(BUILD) && cpack -G DEB

# The installation check of the test suite on its own: installs into a
# temporary directory and looks at what was installed.
check-install: build
	ZANT_BUILD="$(abspath $(BUILD))" ZANT_SOURCE="$(CURDIR)" \
	  ZANT_CORPUS="$$(bash scripts/corpus-dir)" bash tests/e2e/install.sh

# Builds the Debian package, checks it with lintian, installs it into this
# system with dpkg, runs the installed programs and removes the package
# again (root or sudo; not part of `make test`).
check-deb:
	@bash scripts/install-deps.sh --deb
	bash scripts/check-deb.sh $(BUILD)

# The viewer as a web page, built with emscripten into $(BUILD)-web/site/
# (index.html, the scripts and the .wasm side by side); web-serve serves that
# folder on http://localhost:$(WEB_PORT)/ for a person to try; check-web
# compares the page in headless Chromium with zant-export.
WEB_PORT ?= 8642
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web:
	@bash scripts/install-deps.sh --web
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B $(BUILD)-web -DCMAKE_BUILD_TYPE=Release
	$(EMSCRIPTEN_ENV) cmake --build $(BUILD)-web -j $(JOBS)
	@echo "The page is in $(BUILD)-web/site/ (make web-serve serves it)"

web-serve: web
	@echo "Serving http://localhost:$(WEB_PORT)/ (Ctrl+C ends)"
	cd $(BUILD)-web/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

check-web: web
	@bash scripts/install-deps.sh --web-test
	@bash scripts/install-deps.sh --run
	@[ -f $(BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zant-export
	python3 tests/web/check_web.py $(BUILD)-web/site $(BUILD)/zant-export
	python3 tests/web/check_links.py $(BUILD)-web/site $(BUILD)/zant-export

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-bench $(BUILD)-web
