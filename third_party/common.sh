# Shared helpers for the package scripts in packages/. Sourced by build-deps.sh,
# which sets TRIPLET, PREFIX, WORK, DOWNLOADS and JOBS before running a package.
set -euo pipefail

die() { echo "third_party: $*" >&2; exit 1; }

# Cross tools for the target; the -posix compilers carry std::thread.
export CC="$TRIPLET-gcc-posix" CXX="$TRIPLET-g++-posix"
export AR="$TRIPLET-ar" RANLIB="$TRIPLET-ranlib" STRIP="$TRIPLET-strip"
export WINDRES="$TRIPLET-windres" RC="$TRIPLET-windres"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""
export CFLAGS="-O2 -I$PREFIX/include" CXXFLAGS="-O2 -I$PREFIX/include" CPPFLAGS="-I$PREFIX/include"
export LDFLAGS="-L$PREFIX/lib -static"

# A CMake toolchain file for the dependencies' own CMake builds.
cmake_toolchain() {
  local f="$WORK/toolchain-$TRIPLET.cmake"
  cat >"$f" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TRIPLET%%-*})
set(CMAKE_C_COMPILER $CC)
set(CMAKE_CXX_COMPILER $CXX)
set(CMAKE_RC_COMPILER $WINDRES)
set(CMAKE_FIND_ROOT_PATH $PREFIX /usr/$TRIPLET)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
  echo "$f"
}

# cmake_build SRC_DIR [cmake options...]: configure, build and install a static library.
cmake_build() {
  local src="$1"; shift
  local bld="$src/_build-$TRIPLET"
  cmake -S "$src" -B "$bld" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$(cmake_toolchain)" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$bld.configure.log" 2>&1 \
    || { tail -40 "$bld.configure.log" >&2; die "configure of $src failed"; }
  cmake --build "$bld" -j "$JOBS" >"$bld.build.log" 2>&1 \
    || { tail -40 "$bld.build.log" >&2; die "build of $src failed"; }
  cmake --install "$bld" >/dev/null
}

# fetch_source NAME VERSION SHA256 [ORIG_GLOB]
# Downloads a pinned Debian source package, checks the sha256 of its .orig tarball,
# unpacks it with Debian's patch series applied and prints the source folder.
fetch_source() {
  local name="$1" version="$2" sha="$3" glob="${4:-}"
  local upstream="${version#*:}"; upstream="${upstream%-*}"
  local dl="$DOWNLOADS/${name}_${upstream}"
  [ -n "$glob" ] || glob="${name}_${upstream}.orig.tar.*"
  mkdir -p "$dl"
  if ! ls "$dl"/$glob >/dev/null 2>&1; then
    (cd "$dl" && apt-get source --download-only -q "$name=$version" >"$dl/download.log" 2>&1) \
      || { tail -5 "$dl/download.log" >&2; die "could not download source package $name=$version (are deb-src lines set up? run tools/setup.sh)"; }
  fi
  local orig; orig=$(ls "$dl"/$glob | grep -v '\.asc$' | head -1)
  [ -f "$orig" ] || die "no tarball $glob for $name=$version"
  local got; got=$(sha256sum "$orig" | cut -d' ' -f1)
  [ "$got" = "$sha" ] || die "checksum mismatch for $(basename "$orig"): expected $sha, got $got"
  local dsc; dsc=$(ls "$dl"/*.dsc | head -1)
  local dest="$WORK/src/${name}-${upstream}"
  rm -rf "$dest"; mkdir -p "$WORK/src"
  dpkg-source --no-check -x "$dsc" "$dest" >"$WORK/src/${name}.unpack.log" 2>&1 \
    || { tail -20 "$WORK/src/${name}.unpack.log" >&2; die "unpacking $name with its patch series failed"; }
  echo "$dest"
}
