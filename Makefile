# Set-up, build, run and test on Debian or Ubuntu.
#   make run [FONT=path]   install what is missing, build, open the editor
#   make test              install what is missing, build, run the whole test suite
#   make web               the editor as a web page in build/web; make serve-web serves it

PACKAGES := cmake g++ make pkg-config python3 libfreetype-dev libfontconfig-dev libpng-dev \
  libsdl2-dev libgtest-dev googletest libbenchmark-dev fontconfig \
  xfonts-intl-japanese xfonts-intl-japanese-big xfonts-shinonome xfonts-base \
  fonts-ipafont-gothic xvfb xauth xdotool clang libclang-rt-14-dev hyperfine time \
  xfonts-utils pcf2bdf strace \
  emscripten chromium nodejs brotli
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)
FONT ?= build/SAMPLE16.FNT
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps build build-asan build-fuzz run test test-unit test-asan fuzz fuzz-long format bench clean \
  web serve-web test-web

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKDJ_SANITIZE=ON -DKDJ_BENCHMARKS=OFF >/dev/null
	$(SANITIZER_ENV) cmake --build build-asan -j $(JOBS)

# Every tests/fuzz/NAME.cpp is a fuzz target NAME (see tests/fuzz/README.md).
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard tests/fuzz/*.cpp)))
build-fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKDJ_FUZZ=ON \
	  -DKDJ_BENCHMARKS=OFF -DKDJ_DESKTOP=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)

# The targets run side by side, FUZZ_TIME seconds each.
FUZZ_SEEDS := tests/fixtures
FUZZ_TIME ?= 60
fuzz: build-fuzz
	$(SANITIZER_ENV) FUZZ_SEEDS="$(FUZZ_SEEDS)" tools/fuzz.sh build-fuzz $(FUZZ_TIME) $(FUZZ_TARGETS)

fuzz-long:
	$(MAKE) fuzz FUZZ_TIME=3600

run: build
	./build/kdj $(FONT)

test-unit: build
	cd build && ctest -j $(JOBS) --output-on-failure

test-asan: build-asan
	cd build-asan && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure

test: fuzz test-unit test-asan test-web

# The web page. emcc needs its own modules on NODE_PATH; Debian's package ships its system
# libraries built, in a cache that is only read (FROZEN_CACHE), so any user can build.
EM_ENV := NODE_PATH=/usr/share/nodejs
web: build
	cmake --build build -j $(JOBS) --target web_fonts
	$(EM_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
	  -DKDJ_HOST_BUILD=$(CURDIR)/build >/dev/null
	$(EM_ENV) cmake --build build-web -j $(JOBS)

WEB_PORT ?= 8080
serve-web: web
	@echo "kdj: http://127.0.0.1:$(WEB_PORT)/"
	python3 tools/serve_web.py build/web $(WEB_PORT)

# The page's end-to-end tests in headless Chromium; puppeteer-core from the lock file.
test-web: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && timeout 900 node --test --test-concurrency=4 *.test.mjs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKDJ_DESKTOP=OFF >/dev/null
	cmake --build build-release -j $(JOBS) --target kdj-bench kdj-replay kdj-font
	./build-release/kdj-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	tools/bench.sh build-release
	tools/bench_fonts.sh build-release

clean:
	rm -rf build build-asan build-fuzz build-release build-web

# Long random sessions: SESSION_SEED (default: the time), SESSION_COUNT sessions per font,
# SESSION_KEYS keys each.
ifndef SESSION_SEED
SESSION_SEED := $(shell date +%s)
endif
SESSION_COUNT ?= 10
SESSION_KEYS ?= 20000
SESSION_ENV = KDJ_SESSION_SEED=$(SESSION_SEED) KDJ_SESSION_COUNT=$(SESSION_COUNT) \
  KDJ_SESSION_KEYS=$(SESSION_KEYS)
.PHONY: sessions-long
sessions-long: build build-asan
	@echo "random sessions: $(SESSION_ENV)"
	$(SESSION_ENV) ./build/test_sessions
	$(SANITIZER_ENV) $(SESSION_ENV) ./build-asan/test_sessions
