# Set-up, build, run and test on Debian or Ubuntu.
#   make run [FONT=path]   install what the programs need, build them, open the editor on a font
#   make test              install what the tests need, build everything, run every test
#   make deps              install every package the targets below use
#   make install           install the programs (PREFIX=/usr/local, DESTDIR); make uninstall
#   make deb               the Debian package kdj_VERSION_ARCH.deb in build-deb/
#   make web               the editor as a web page in build/web; make serve-web serves it
# Only run, test and deps install packages (with apt-get, through sudo when not root); every
# other target checks what it needs and, when a package is missing, names it and fails.

# What each target needs. The editor: a compiler, CMake, SDL2, FreeType, fontconfig,
# libpng and the fonts its font driver reads.
RUN_PACKAGES := cmake g++ make pkg-config libfreetype-dev libfontconfig-dev libpng-dev \
  libsdl2-dev fontconfig xfonts-base xfonts-intl-japanese xfonts-intl-japanese-big \
  xfonts-shinonome fonts-ipafont-gothic
# The Debian package: CPack's DEB generator computes the dependencies with dpkg-shlibdeps.
DEB_PACKAGES := $(RUN_PACKAGES) dpkg-dev file
# The web page: emscripten (with Node), brotli for its precompressed files, and Chromium for
# its tests.
WEB_PACKAGES := $(RUN_PACKAGES) emscripten nodejs brotli
BENCH_PACKAGES := $(RUN_PACKAGES) libgtest-dev googletest libbenchmark-dev python3 hyperfine \
  time strace
FORMAT_PACKAGES := clang-format git
# The build with its tests (make), and what the tests run: the X11 font tools and gcc that
# kdj-font's output is checked with, Xvfb for the window, man for the manual pages, git for
# the README's recipe of fonts under git.
BUILD_PACKAGES := $(RUN_PACKAGES) libgtest-dev googletest libbenchmark-dev
UNIT_PACKAGES := $(BUILD_PACKAGES) python3 xvfb xauth xdotool xfonts-utils pcf2bdf gcc man-db \
  groff-base git
FUZZ_PACKAGES := $(RUN_PACKAGES) clang libclang-rt-14-dev
# The install's check: the MIME and desktop databases it updates, and the desktop entry's.
INSTALL_TEST_PACKAGES := $(RUN_PACKAGES) man-db file shared-mime-info desktop-file-utils \
  libglib2.0-bin
DEB_TEST_PACKAGES := $(DEB_PACKAGES) man-db lintian desktop-file-utils libxml2-utils
# Everything, and Chromium for the web page's tests.
TEST_PACKAGES := $(sort $(UNIT_PACKAGES) $(FUZZ_PACKAGES) $(WEB_PACKAGES) $(BENCH_PACKAGES) \
  $(INSTALL_TEST_PACKAGES) $(DEB_TEST_PACKAGES) chromium)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)
# make run's build folder.
RUN_BUILD ?= build
FONT ?= $(RUN_BUILD)/SAMPLE16.FNT
PREFIX ?= /usr/local
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
CONFIGURE := cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

.PHONY: all deps build build-run build-asan build-fuzz run test test-unit test-asan fuzz \
  fuzz-long format bench clean web serve-web test-web install uninstall deb test-install \
  test-deb test-make

all: build

# The packages of $(1) that are missing, and the package of each command of $(2) that is not
# found (npm comes with some builds of Node).
missing_packages = missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	for c in $(2); do command -v $$c >/dev/null || missing="$$missing $$c"; done

# Installs them (through sudo when not root): make run, make test and make deps only.
define install_packages
	@$(call missing_packages,$(1),$(2)); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

# Every other target: names the missing packages and how to install them, and fails.
define need_packages
	@$(call missing_packages,$(1),$(2)); \
	if [ -n "$$missing" ]; then \
	  echo "make $@: missing packages:" $$missing >&2; \
	  echo "install them with: sudo apt-get install" $$missing "(or: make deps)" >&2; \
	  exit 1; \
	fi
endef

deps:
	$(call install_packages,$(TEST_PACKAGES),npm)

build:
	$(call need_packages,$(BUILD_PACKAGES))
	$(CONFIGURE)
	cmake --build build -j $(JOBS)

# The three programs and the sample font, without the tests.
build-run:
	$(call need_packages,$(RUN_PACKAGES))
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(RUN_BUILD) -j $(JOBS) --target kdj kdj-replay kdj-font sample_font

run:
	$(call install_packages,$(RUN_PACKAGES))
	@$(MAKE) --no-print-directory build-run
	./$(RUN_BUILD)/kdj $(FONT)

build-asan:
	$(call need_packages,$(UNIT_PACKAGES))
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKDJ_SANITIZE=ON -DKDJ_BENCHMARKS=OFF >/dev/null
	$(SANITIZER_ENV) cmake --build build-asan -j $(JOBS)

# Every tests/fuzz/NAME.cpp is a fuzz target NAME (see tests/fuzz/README.md).
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard tests/fuzz/*.cpp)))
build-fuzz:
	$(call need_packages,$(FUZZ_PACKAGES))
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKDJ_FUZZ=ON \
	  -DKDJ_BENCHMARKS=OFF -DKDJ_DESKTOP=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)

# The targets run side by side, FUZZ_TIME seconds each, with a line of progress a minute.
FUZZ_SEEDS := tests/fixtures
FUZZ_TIME ?= 60
fuzz: build-fuzz
	$(SANITIZER_ENV) FUZZ_SEEDS="$(FUZZ_SEEDS)" tools/fuzz.sh build-fuzz $(FUZZ_TIME) $(FUZZ_TARGETS)

fuzz-long:
	$(MAKE) fuzz FUZZ_TIME=3600

test-unit: build
	$(call need_packages,$(UNIT_PACKAGES))
	cd build && ctest -j $(JOBS) --output-on-failure --no-tests=error

test-asan: build-asan
	cd build-asan && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure --no-tests=error

# The packages first, then every check (the targets check them again, and find them).
test: deps
	@$(MAKE) --no-print-directory fuzz test-unit test-asan test-web test-install test-deb test-make

# The web page. emcc needs its own modules on NODE_PATH; Debian's package ships its system
# libraries built, in a cache that is only read (FROZEN_CACHE), so any user can build.
EM_ENV := NODE_PATH=/usr/share/nodejs
web:
	$(call need_packages,$(WEB_PACKAGES),npm)
	$(CONFIGURE)
	cmake --build build -j $(JOBS) --target web_fonts sample_font kdj_code_tables
	$(EM_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
	  -DKDJ_HOST_BUILD=$(CURDIR)/build >/dev/null
	$(EM_ENV) cmake --build build-web -j $(JOBS)

WEB_PORT ?= 8080
serve-web: web
	@echo "kdj: http://127.0.0.1:$(WEB_PORT)/"
	python3 tools/serve_web.py build/web $(WEB_PORT)

# The page's end-to-end tests in headless Chromium; puppeteer-core from the lock file.
test-web: build web
	$(call need_packages,chromium)
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && timeout 900 node --test --test-concurrency=4 *.test.mjs

# Installing: a stripped Release build of the three programs, their manual pages, documents,
# icon, desktop entry and MIME type under PREFIX, below DESTDIR when given. Each place
# (DESTDIR and PREFIX) keeps a manifest of its own in $(DIST_BUILD)/manifests/, of the files
# and the folders the install made; make uninstall with the same PREFIX and DESTDIR removes
# those, and nothing of another place.
DIST_BUILD ?= build-dist
install:
	$(call need_packages,$(RUN_PACKAGES))
	cmake -S . -B $(DIST_BUILD) -DCMAKE_BUILD_TYPE=Release -DKDJ_TESTS=OFF -DKDJ_BENCHMARKS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(DIST_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" tools/install.sh $(DIST_BUILD) "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" tools/uninstall.sh $(DIST_BUILD) "$(PREFIX)"

# The Debian package, for the prefix /usr; MAINTAINER="Name <address>" names its maintainer.
deb:
	$(call need_packages,$(DEB_PACKAGES))
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DKDJ_TESTS=OFF -DKDJ_BENCHMARKS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DKDJ_DEB=ON $(if $(MAINTAINER),"-DKDJ_MAINTAINER=$(MAINTAINER)") \
	  >/dev/null
	cmake --build build-deb -j $(JOBS)
	cd build-deb && rm -f kdj_*.deb && cpack -G DEB >/dev/null && ls "$$PWD"/kdj_*.deb

# Installs into temporary places and uninstalls; the package, unpacked and checked by
# lintian; the targets' package checks and make run's build.
test-install:
	$(call need_packages,$(INSTALL_TEST_PACKAGES))
	MAKE="$(MAKE)" tools/test_install.sh
test-deb: deb
	$(call need_packages,$(DEB_TEST_PACKAGES))
	tools/test_deb.sh build-deb/kdj_*.deb
test-make:
	$(call need_packages,$(RUN_PACKAGES))
	MAKE="$(MAKE)" tools/test_make.sh

format:
	$(call need_packages,$(FORMAT_PACKAGES))
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench:
	$(call need_packages,$(BENCH_PACKAGES))
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKDJ_DESKTOP=OFF -DKDJ_TESTS=ON >/dev/null
	cmake --build build-release -j $(JOBS) --target kdj-bench kdj-bench-fonts kdj-replay kdj-font
	./build-release/kdj-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	tools/bench.sh build-release
	tools/bench_fonts.sh build-release

clean:
	rm -rf build build-asan build-fuzz build-release build-web build-dist build-deb \
	  build-install-test build-make-test

# Long random sessions: SESSION_SEED (default: the time), SESSION_COUNT sessions per font,
# SESSION_KEYS keys each; a line of progress a minute.
ifndef SESSION_SEED
SESSION_SEED := $(shell date +%s)
endif
SESSION_COUNT ?= 10
SESSION_KEYS ?= 20000
SESSION_ENV = KDJ_SESSION_SEED=$(SESSION_SEED) KDJ_SESSION_COUNT=$(SESSION_COUNT) \
  KDJ_SESSION_KEYS=$(SESSION_KEYS) KDJ_SESSION_PROGRESS=60
.PHONY: sessions-long
sessions-long: build build-asan
	@echo "random sessions: $(SESSION_ENV)"
	$(SESSION_ENV) ./build/test_sessions
	$(SANITIZER_ENV) $(SESSION_ENV) ./build-asan/test_sessions
