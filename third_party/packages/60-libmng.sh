# libmng: full MNG/JNG read, write and display, gamma correction only (no lcms).
# Its autoconf set-up is unmaintained, so its C files are compiled directly. The
# switches go into the installed libmng_conf.h, so users see what was built.
src=$(fetch_source libmng 1.0.10+dfsg-3.1 5f117c7f2730dd5abe80bb48f37e089ee1b35a7ca9b8938119fa2db1efd02130)
conf="$src/libmng_conf.h"
{ cat <<'H'
/* Build configuration of this libmng; jpeglib.h needs FILE declared first. */
#include <stdio.h>
#define MNG_SUPPORT_FULL
#define MNG_SUPPORT_READ
#define MNG_SUPPORT_WRITE
#define MNG_SUPPORT_DISPLAY
#define MNG_SUPPORT_IJG6B
#define MNG_ACCESS_CHUNKS
#define MNG_STORE_CHUNKS
#define MNG_ERROR_TELLTALE
#define MNG_SUPPORT_FUNCQUERY
#define MNG_SUPPORT_DYNAMICMNG
H
  cat "$conf"; } >"$conf.new"
mv "$conf.new" "$conf"
bld="$src/_build-$TRIPLET"; mkdir -p "$bld"
pids=()
for f in "$src"/libmng_*.c; do
  "$CC" -O2 -I"$PREFIX/include" -c "$f" -o "$bld/$(basename "$f" .c).o" 2>>"$bld/compile.log" & pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || { tail -40 "$bld/compile.log" >&2; die "compiling libmng failed"; }; done
rm -f "$bld/libmng.a"; "$AR" rcs "$bld/libmng.a" "$bld"/*.o
cp "$bld/libmng.a" "$PREFIX/lib/"
cp "$src/libmng.h" "$src/libmng_conf.h" "$src/libmng_types.h" "$PREFIX/include/"
cat >"$PREFIX/lib/pkgconfig/libmng.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libmng
Description: MNG/JNG read, write and display library
Version: 1.0.10
Requires.private: libjpeg zlib
Libs: -L\${libdir} -lmng
Cflags: -I\${includedir}
PC
