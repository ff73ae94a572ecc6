# The two set-up commands: `make demo` and `make check`.
BUILD         ?= build
ASAN_BUILD    ?= build-asan
RELEASE_BUILD ?= build-release
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
# What a build needs, what a package needs besides, and what the tests need.
BUILD_PACKAGES   := cmake g++ make ninja-build libarchive-dev
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file man-db
PACKAGES         := $(PACKAGE_PACKAGES) libgtest-dev libvterm-dev libbenchmark-dev pkg-config \
                    mtools dosfstools arc zip unzip p7zip-full genisoimage xz-utils bzip2 zstd \
                    clang-format

# No "Entering directory" lines from make run inside make (the Makefile
# generator's, where Ninja is missing).
MAKEFLAGS += --no-print-directory

# configure DIR OPTIONS...: configures the build tree DIR, showing only
# errors and warnings. A new tree is made for Ninja when it is installed;
# a tree keeps the generator it was made with.
configure = cmake -S . -B $(1) $$([ -f $(1)/CMakeCache.txt ] || ! command -v ninja >/dev/null || echo -G Ninja) $(2) >/dev/null
# The optimised build that is installed and packaged: -O2, as Debian builds.
RELEASE_OPTIONS := -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"

.PHONY: all build deps build-deps package-deps check demo clean fuzz bench release install package matrix format

all: build

build:
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLR_WERROR=ON)
	cmake --build $(BUILD) -j $(JOBS)

# Installs the Debian packages the build and the tests need, when missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
build-deps:
	@$(MAKE) deps PACKAGES="$(BUILD_PACKAGES)"
package-deps:
	@$(MAKE) deps PACKAGES="$(PACKAGE_PACKAGES)"

# Every test: the unit, golden and end-to-end tests of the build tree, the
# unit tests again under ASan and UBSan, and the Debian package's contents.
check: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLR_WERROR=ON -DDLR_TESTS=ON -DDLR_E2E=ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DDLR_WERROR=ON -DDLR_SANITIZE=ON -DDLR_TESTS=ON -DDLR_E2E=OFF)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L unit
	@$(MAKE) package DLR_WERROR=ON
	@rm -rf $(RELEASE_BUILD)/installed
	@$(MAKE) install DESTDIR=$(abspath $(RELEASE_BUILD))/installed PREFIX=/usr >/dev/null
	sh package/check.sh $(RELEASE_BUILD) $(RELEASE_BUILD)/installed

# Every C and C++ file formatted in the style of .clang-format, by
# clang-format 14 (make check fails on a file it would change).
format:
	sh tools/checkformat.sh . --fix

# The programs and the sample only (no tests), then DLRLIST on a fresh copy
# of the sample in ./demo/.
demo: build-deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@rm -rf demo
	@$(BUILD)/bin/dlrdemo demo

# The fuzz targets (clang++, libFuzzer, ASan and UBSan: the main build with
# DLR_FUZZ) in FUZZ_BUILD, each run FUZZ_SECONDS seconds, FUZZ_JOBS at a
# time; crashers go to tests/corpus/. A tree left by the fuzz targets' former
# project of their own is configured afresh, its corpus kept.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 8
fuzz:
	@$(MAKE) deps PACKAGES="cmake make clang libclang-rt-14-dev"
	@if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$$' $(FUZZ_BUILD)/CMakeCache.txt; then \
	  rm -rf $(FUZZ_BUILD)/CMakeCache.txt $(FUZZ_BUILD)/CMakeFiles; fi
	@$(call configure,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLR_WERROR=ON -DDLR_FUZZ=ON -DDLR_TESTS=OFF)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The benchmarks and the whole-process comparison (bench/), built as the
# installed programs are, in BENCH_BUILD; BENCH_PROGRAMS picks the rows of
# the comparison (join scan find list notes, all by default).
BENCH_BUILD ?= build-bench
BENCH_PROGRAMS ?=
bench: deps
	@$(call configure,$(BENCH_BUILD),$(RELEASE_OPTIONS) -DDLR_BENCH=ON -DDLR_TESTS=ON -DDLR_E2E=OFF)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target dlrbench benchdata benchclock benchterminal dlrjoin dlrlist dlrnotes dlrscan dlrfind
	sh bench/run.sh $(BENCH_BUILD) $(BENCH_PROGRAMS)

# Installs the optimised, stripped programs, dlrdemo, the sample and the
# compressed manual pages under PREFIX (staged below DESTDIR when that is
# set): the same tree as the package's.
PREFIX  ?= /usr/local
DESTDIR ?=
release: build-deps
	@$(call configure,$(RELEASE_BUILD),$(RELEASE_OPTIONS) -DDLR_TESTS=OFF $(if $(DLR_WERROR),-DDLR_WERROR=$(DLR_WERROR)) \
	  $(if $(DLR_PACKAGE_MAINTAINER),"-DDLR_PACKAGE_MAINTAINER=$(DLR_PACKAGE_MAINTAINER)"))
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --strip --prefix "$(PREFIX)"

# The Debian package, in RELEASE_BUILD (install it with
# apt install ./build-release/disklore-utilities_*.deb). A distributor
# gives DLR_PACKAGE_MAINTAINER="Name <address>" once; the tree keeps it.
package: package-deps release
	cd $(RELEASE_BUILD) && cpack -G DEB

# Every build type with g++ and clang++, warnings stopping the build, each
# in its own tree under MATRIX_BUILD (a check before a release).
MATRIX_BUILD ?= build-matrix
matrix: deps
	@for cxx in g++ clang++; do for type in Debug Release RelWithDebInfo MinSizeRel; do \
	  echo "== $$cxx $$type"; \
	  $(call configure,$(MATRIX_BUILD)/$$cxx-$$type,-DCMAKE_CXX_COMPILER=$$cxx -DCMAKE_BUILD_TYPE=$$type -DDLR_WERROR=ON -DDLR_TESTS=ON -DDLR_E2E=ON -DDLR_BENCH=ON) && \
	  cmake --build $(MATRIX_BUILD)/$$cxx-$$type -j $(JOBS) || exit 1; \
	done; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(MATRIX_BUILD) demo
