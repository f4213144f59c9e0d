# liblzma from xz-utils, for libtiff's LZMA codec; only the library is built, with
# Windows threads (its own default there) and no translations.
src=$(fetch_source xz-utils 5.4.1-1+deb12u1 5d9827aa1875b21c288f78864bb26d2650b436ea8d2cad364e4921eb6266a5a5)
bld="$src/_build-$TRIPLET"; mkdir -p "$bld"
(cd "$bld" && "$src/configure" --host="$TRIPLET" --prefix="$PREFIX" --libdir="$PREFIX/lib" \
  --disable-shared --enable-static --disable-nls --disable-doc --disable-scripts \
  --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links) \
  >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log" >&2; die "configure of xz-utils failed"; }
make -C "$bld/src/liblzma" -j "$JOBS" install >"$bld.build.log" 2>&1 \
  || { tail -40 "$bld.build.log" >&2; die "build of liblzma failed"; }
