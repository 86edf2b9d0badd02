# The two commands: `make run` shows the bundled sample, `make test` builds
# and runs every test. Both install what the build needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE := samples/sample.cgm

.PHONY: all deps build run test clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Opens the sample in a window; where no display can be opened, exports its
# pictures as PNG files instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && $(BUILD)/zant $(SAMPLE); then :; else \
	  mkdir -p $(BUILD)/sample-png && rm -f $(BUILD)/sample-png/*.png && \
	  $(BUILD)/zant-export --out $(BUILD)/sample-png $(SAMPLE) && \
	  echo && echo "No display: the sample's pictures are in $(BUILD)/sample-png/"; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
