# jbig2dec, MuPDF's JBIG2 decoder. Its autotools set-up only wraps a flat list of C
# files, so the library sources named in Makefile.am are compiled directly.
src=$(fetch_source jbig2dec 0.19-3 e81b787ad0b147a437a52d9ce7de1a8f429655e8aa030383b6b2dd8919373717)
cd "$src"
# jbig2.h defines `inline` away wherever it is not a macro, so with GCC every header
# read after it loses the keyword (the C++ library's `inline namespace` no longer
# compiles). Keep that only for compilers without the keyword.
patch -p1 --forward --no-backup-if-mismatch >/dev/null <<'DIFF' || die "jbig2dec: inline fix does not apply"
--- a/jbig2.h
+++ b/jbig2.h
@@ -106,7 +106,8 @@
 int jbig2_complete_page(Jbig2Ctx *ctx);
 
 /* If we don't have a definition for inline, make it nothing so the code will compile */
-#ifndef inline
+#if !defined(inline) && !defined(__cplusplus) && !defined(__GNUC__) && \
+    !(defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
 #define inline
 #endif
 
DIFF
sources=$(sed -n '/^libjbig2dec_la_SOURCES/,/[^\\]$/p' Makefile.am | tr ' \t\\' '\n\n\n' | grep '\.c$')
[ -n "$sources" ] || die "jbig2dec: no library sources found in Makefile.am"
mkdir -p "_build-$TRIPLET"
echo "$sources" | xargs -P "$JOBS" -I{} sh -c \
  '$CC $CFLAGS -Wall -c "$1" -o "_build-$TRIPLET/${1%.c}.o"' sh {} >"_build-$TRIPLET.build.log" 2>&1 \
  || { tail -20 "_build-$TRIPLET.build.log" >&2; die "jbig2dec: compile failed"; }
rm -f "$PREFIX/lib/libjbig2dec.a"
"$AR" rcs "$PREFIX/lib/libjbig2dec.a" "_build-$TRIPLET"/*.o
cp jbig2.h "$PREFIX/include/"
cat >"$PREFIX/lib/pkgconfig/jbig2dec.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libjbig2dec
Description: JBIG2 decoder library.
Version: 0.19
Libs: -L\${libdir} -ljbig2dec
Cflags: -I\${includedir}
PC
cd - >/dev/null
