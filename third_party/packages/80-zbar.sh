# zbar, library only, with the 1-D codes, QR and SQ; PDF417 stays off.
# Its QR text decoding needs iconv: ours, on the Windows code pages (iconv/).
iconv_src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../iconv" && pwd)"
mkdir -p "$WORK/iconv"
"$CC" -O2 -Wall -Wextra -c "$iconv_src/iconv.c" -o "$WORK/iconv/iconv.o" || die "compiling iconv failed"
rm -f "$PREFIX/lib/libiconv.a"; "$AR" rcs "$PREFIX/lib/libiconv.a" "$WORK/iconv/iconv.o"
cp "$iconv_src/iconv.h" "$PREFIX/include/"
cat >"$PREFIX/lib/pkgconfig/iconv.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: iconv
Description: conversion to UTF-8 on the Windows code pages
Version: 1.0
Libs: -L\${libdir} -liconv
Cflags: -I\${includedir}
PC

src=$(fetch_source zbar 0.23.92-7+deb12u1 dffc16695cb6e42fa318a4946fd42866c0f5ab735f7eaf450b108d1c3a19b4ba)
cd "$src"
autoreconf -fi >"$src/autoreconf.log" 2>&1 || { tail -20 "$src/autoreconf.log" >&2; die "autoreconf of zbar failed"; }
# mingw's time.h announces POSIX timers, which would pull in winpthread for
# clock_gettime; with _POSIX_TIMERS at 0 zbar takes its Win32 timer.
ac_cv_search_clock_gettime=no ac_cv_func_clock_gettime=no \
./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
  CPPFLAGS="$CPPFLAGS -D_POSIX_TIMERS=0" --with-libiconv-prefix="$PREFIX" \
  --disable-video --disable-doc --disable-nls --disable-pthread --without-x --without-xshm --without-xv \
  --without-jpeg --without-imagemagick --without-graphicsmagick --without-gtk --without-gir --without-qt \
  --without-qt5 --without-python --without-java --without-npapi --without-dbus --without-directshow \
  --enable-codes=ean,databar,code128,code93,code39,codabar,i25,qrcode,sqcode \
  >"$src/configure.log" 2>&1 || { tail -40 config.log >&2; die "configure of zbar failed"; }
grep -q '^#define HAVE_ICONV 1' include/config.h || die "zbar: configure did not find iconv"
make -j"$JOBS" install >"$src/build.log" 2>&1 || { tail -40 "$src/build.log" >&2; die "build of zbar failed"; }
rm -f "$PREFIX/lib/libzbar.la"
! "$TRIPLET-nm" "$PREFIX/lib/libzbar.a" | grep -E ' U (clock_gettime|pthread_)' >/dev/null || die "zbar still needs winpthread"
cat >"$PREFIX/lib/pkgconfig/zbar.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zbar
Description: bar code scanning and decoding
Version: 0.23.92
Requires.private: iconv
Libs: -L\${libdir} -lzbar
Libs.private: -lgdi32 -lwinmm
Cflags: -I\${includedir}
PC
