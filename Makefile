# Set-up, build, run and test on Debian or Ubuntu.
#   make run [FONT=path]   install what is missing, build, open the editor
#   make test              install what is missing, build, run the whole test suite

PACKAGES := cmake g++ make pkg-config python3 libfreetype-dev libfontconfig-dev libpng-dev \
  libsdl2-dev libgtest-dev googletest libbenchmark-dev fontconfig \
  xfonts-intl-japanese xfonts-intl-japanese-big xfonts-shinonome xfonts-base \
  fonts-ipafont-gothic xvfb xauth xdotool clang libclang-rt-14-dev hyperfine time \
  xfonts-utils pcf2bdf
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)
FONT ?= build/SAMPLE16.FNT
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps build build-asan build-fuzz run test test-unit test-asan fuzz fuzz-long format bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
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

build-fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKDJ_FUZZ=ON \
	  -DKDJ_BENCHMARKS=OFF -DKDJ_DESKTOP=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target font_fuzz

FUZZ_SEEDS := $(wildcard ../shared/fonts)
FUZZ_TIME ?= 60
fuzz: build-fuzz
	mkdir -p build-fuzz/corpus
	$(SANITIZER_ENV) ./build-fuzz/font_fuzz -max_total_time=$(FUZZ_TIME) \
	  -max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
	  build-fuzz/corpus tests/fuzz/corpus $(FUZZ_SEEDS)

fuzz-long:
	$(MAKE) fuzz FUZZ_TIME=3600

run: build
	./build/kdj $(FONT)

test-unit: build
	cd build && ctest -j $(JOBS) --output-on-failure

test-asan: build-asan
	cd build-asan && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure

test: fuzz test-unit test-asan

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKDJ_DESKTOP=OFF >/dev/null
	cmake --build build-release -j $(JOBS) --target kdj-bench kdj-replay kdj-font
	./build-release/kdj-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	tools/bench.sh build-release
	tools/bench_fonts.sh build-release

clean:
	rm -rf build build-asan build-fuzz build-release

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
