# LibRaw (camera RAW) with lossy-DNG JPEG and Deflate-DNG zlib support. Only the
# non-threaded libraw is built: its Makefile compiles libraw_r from the same flags.
src=$(fetch_source libraw 0.20.2-2.1+deb12u1 02df7d403b34602b769bb38e5bf7d4258e075eeefbe980b6832e6e1491989d60)
cd "$src"
autoreconf -fi >"$src/autoreconf.log" 2>&1 || { tail -20 "$src/autoreconf.log" >&2; die "autoreconf of libraw failed"; }
./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
  --disable-openmp --disable-examples --disable-jasper --disable-lcms --enable-jpeg --enable-zlib \
  >"$src/configure.log" 2>&1 || { tail -40 config.log >&2; die "configure of libraw failed"; }
make -j"$JOBS" lib_LTLIBRARIES=lib/libraw.la pkgconfig_DATA=libraw.pc install >"$src/build.log" 2>&1 \
  || { tail -40 "$src/build.log" >&2; die "build of libraw failed"; }
rm -f "$PREFIX/lib/libraw.la"
cat >"$PREFIX/lib/pkgconfig/libraw.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libraw
Description: Raw image decoder library
Version: 0.20.2
Requires.private: libjpeg zlib
Libs: -L\${libdir} -lraw
Libs.private: -lws2_32 -lstdc++
Cflags: -I\${includedir}/libraw -I\${includedir}
PC
