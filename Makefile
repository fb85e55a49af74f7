# Wraps CMake. `make demo` and `make test` are the two set-up commands of the README.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: demo test bench fuzz build clean install package

# Configured once; the build configures itself again when the CMake files change.
build:
	scripts/deps.sh build
	@[ -f build/release/build.ninja ] || \
	  cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARKON_TESTS=OFF
	cmake --build build/release -j $(JOBS)

demo: build
	scripts/deps.sh demo
	scripts/demo.sh build/release/bin

test:
	scripts/deps.sh build test
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVARKON_SANITIZE=ON -DVARKON_BENCH=OFF
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

# `make install PREFIX=/usr/local DESTDIR=...` installs the release build.
PREFIX ?= /usr/local
install: build
	cmake --install build/release --prefix $(PREFIX)

# The Debian package (CPack) of a release build installed under /usr, built
# with Debian's hardening flags (stack protector, fortified functions,
# read-only relocations bound at start).
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+bindnow
package:
	scripts/deps.sh build package
	cmake -S . -B build/package $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARKON_TESTS=OFF \
	      -DVARKON_BENCH=OFF \
	      -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	      -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	      -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB
	lintian --fail-on error build/package/varkon_*.deb

bench:
	scripts/deps.sh build bench
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVARKON_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	scripts/run-bench.sh build/bench/bin

fuzz:
	scripts/deps.sh build fuzz
	CXX=clang++-14 cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARKON_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	scripts/run-fuzz.sh build/fuzz/bin 60

clean:
	rm -rf build
