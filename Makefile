# The two set-up commands: `make demo` and `make check`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES   := cmake g++ make libgtest-dev libvterm-dev libbenchmark-dev pkg-config mtools dosfstools arc

.PHONY: all build deps check unit e2e demo clean fuzz

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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

check: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDLR_SANITIZE=ON -DDLR_E2E=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L unit

# The fuzz targets (clang++, libFuzzer, ASan and UBSan) in FUZZ_BUILD, each
# run FUZZ_SECONDS seconds, FUZZ_JOBS at a time; crashers go to tests/corpus/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 8
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="cmake make clang libclang-rt-14-dev"
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

demo: deps build
	@sh sample/demo.sh $(BUILD)

# The benchmarks and the whole-process comparison (bench/), built optimised
# in BENCH_BUILD. -O2, as the installed programs are built; GCC 12 at -O3
# warns falsely in std::string, which -Werror would stop at.
BENCH_BUILD ?= build-bench
.PHONY: bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DDLR_BENCH=ON -DDLR_E2E=OFF >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target dlrbench benchdata dlrjoin dlrlist
	sh bench/run.sh $(BENCH_BUILD)

# Installs the programs, their manual pages and the sample files under PREFIX
# (staged below DESTDIR when that is set).
PREFIX  ?= /usr/local
DESTDIR ?=
PROGRAMS := dlrlist dlrnotes dlrjoin dlrscan

.PHONY: install
install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 $(DESTDIR)$(PREFIX)/share/disklore
	install -m 755 $(addprefix $(BUILD)/bin/,$(PROGRAMS)) $(DESTDIR)$(PREFIX)/bin
	install -m 644 $(addprefix man/,$(addsuffix .1,$(PROGRAMS))) $(DESTDIR)$(PREFIX)/share/man/man1
	@for f in sample/*; do \
	  if [ -d "$$f" ]; then cp -R "$$f" $(DESTDIR)$(PREFIX)/share/disklore/; \
	  elif [ -x "$$f" ]; then install -m 755 "$$f" $(DESTDIR)$(PREFIX)/share/disklore/; \
	  elif [ -f "$$f" ]; then install -m 644 "$$f" $(DESTDIR)$(PREFIX)/share/disklore/; fi; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) demo
