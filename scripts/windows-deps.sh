# The Windows dependencies, cross-built from Debian's source packages: Qt
# (Core, Gui, Widgets and Test for the tests; shared), OpenSSL's libcrypto, ISA-L and GoogleTest
# (static). Sourced by scripts/windows; the cache key is this file's hash with
# the toolchain file's, so a change here builds everything anew.

# build_windows_deps DEST JOBS: builds into DEST, which must not exist yet.
build_windows_deps() {
  local dest=$1 jobs=$2
  local toolchain=$PWD/cmake/x86_64-w64-mingw32.cmake
  local work
  work=$(mktemp -d "${dest}.work.XXXXXX")
  mkdir -p "$dest"
  (
    set -euo pipefail
    cd "$work"
    # The security archive may lack the .dsc of a release whose orig tarball it has.
    apt-get source --download-only openssl >/dev/null 2>&1 || true
    ls openssl_*.orig.tar.gz >/dev/null
    apt-get source --download-only libisal qt6-base >/dev/null

    echo "-- OpenSSL"
    mkdir openssl && tar xf openssl_*.orig.tar.gz -C openssl --strip-components=1
    (cd openssl &&
      ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$dest" --libdir=lib \
        no-shared no-tests no-module no-legacy >/dev/null &&
      make -j"$jobs" build_libs >/dev/null && make install_dev >/dev/null)

    echo "-- ISA-L"
    dpkg-source -x libisal_*.dsc isal >/dev/null
    (cd isal &&
      make -f Makefile.unx -j"$jobs" arch=mingw AS=nasm lib isa-l.h >/dev/null &&
      mkdir -p "$dest/include/isa-l" "$dest/lib" &&
      cp include/*.h "$dest/include/isa-l/" && cp isa-l.h "$dest/include/" &&
      cp bin/isa-l.a "$dest/lib/libisal.a")

    echo "-- GoogleTest"
    cmake -S /usr/src/googletest -B gtest-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" >/dev/null
    cmake --build gtest-build --parallel "$jobs" >/dev/null
    cmake --install gtest-build >/dev/null

    echo "-- Qt (Core, Gui, Widgets, Test)"
    dpkg-source -x qt6-base_*.dsc qtbase >/dev/null
    cmake -S qtbase -B qt-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest/qt" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
      -DINPUT_opengl=no -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF -DFEATURE_tabletevent=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
      -DFEATURE_system_jpeg=OFF -DFEATURE_icu=OFF \
      -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
      -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF >qt-configure.log 2>&1 || { tail -40 qt-configure.log; exit 1; }
    cmake --build qt-build --parallel "$jobs" >qt-build.log 2>&1 || { tail -40 qt-build.log; exit 1; }
    cmake --install qt-build >/dev/null
  ) || { rm -rf "$work" "$dest"; return 1; }
  rm -rf "$work"
}
