# MuPDF for PDF, XPS and OXPS rendering: the static libraries only, on the prefix's
# freetype, harfbuzz, jbig2dec, libjpeg, openjpeg and zlib. No JavaScript, no colour
# management, no HTML or EPUB; only the base-14 fonts are built in.
src=$(fetch_source mupdf 1.21.1+ds2-1+deb12u1 554cd99989cf2a789654a67f6d0a6764570e5f427deb6de6dc7251fa610d0333)
case "$TRIPLET" in
  x86_64-*) os=mingw64-cross ;;
  i686-*) os=mingw32-cross ;;
  *) die "mupdf: no cross mode for $TRIPLET" ;;
esac
tx=/usr/libexec/afdko/tx urw=/usr/share/fonts/type1/urw-base35
[ -x "$tx" ] || die "mupdf: afdko's tx is missing; run tools/setup.sh"
[ -f "$urw/NimbusSans-Regular.t1" ] || die "mupdf: fonts-urw-base35 is missing; run tools/setup.sh"
# Users of the headers must see the same switches as the library.
defines="-DFZ_ENABLE_ICC=0 -DFZ_ENABLE_JS=0 -DFZ_ENABLE_HTML=0 -DFZ_ENABLE_EPUB=0 -DTOFU -DTOFU_CJK"
cd "$src"

# xml.c includes gumbo.h unconditionally, but the tarball has no gumbo: build the HTML5
# parser only when HTML or EPUB is on.
patch -p1 --forward --no-backup-if-mismatch >/dev/null <<'DIFF' || die "mupdf: HTML5 parser switch does not apply"
--- a/source/fitz/xml.c
+++ b/source/fitz/xml.c
@@ -26,7 +26,9 @@
 #include <stdlib.h>
 #include <stdio.h>
 
+#if FZ_ENABLE_HTML || FZ_ENABLE_EPUB
 #include <gumbo.h>
+#endif
 
 /* #define FZ_XML_SEQ */
 
@@ -1003,6 +1005,8 @@
 	return xml;
 }
 
+#if FZ_ENABLE_HTML || FZ_ENABLE_EPUB
+
 /*
 	Parse the contents of buffer into a tree of XML nodes, using the HTML5 syntax.
 
@@ -1170,6 +1174,16 @@
 	return xml;
 }
 
+#else
+
+fz_xml *
+fz_parse_xml_from_html5(fz_context *ctx, fz_buffer *buf)
+{
+	fz_throw(ctx, FZ_ERROR_GENERIC, "HTML5 parser not built (HTML and EPUB are disabled)");
+}
+
+#endif
+
 fz_xml *fz_xml_find_dfs(fz_xml *item, const char *tag, const char *att, const char *match)
 {
 	/* Skip over any DOC object. */
DIFF

# The base-14 fonts were stripped from the tarball; rebuild them from the URW base-35
# Type 1 fonts as Debian's replace-fonts.sh does, and drop the stale generated copies.
fonts=resources/fonts/urw
rm -rf generated "$fonts/input"; mkdir "$fonts/input"
to_cff() { # FONT [tx options]: writes the CFF named after the font into $fonts
  local font="$1"; shift
  cp "$urw/$font.t1" "$fonts/input/" || die "mupdf: $urw/$font.t1 is missing"
  (cd "$fonts" && "$tx" -cff +S +T -b -n "$@" -A "input/$font.t1" 2>/dev/null) \
    || die "mupdf: converting $font to CFF failed"
}
for family in NimbusMonoPS NimbusRoman NimbusSans; do
  for style in Regular Bold Italic BoldItalic; do
    to_cff "$family-$style" -g "$(cat "$fonts/subset.mes")"
  done
done
to_cff StandardSymbolsPS
to_cff D050000L
mv "$fonts/D050000L.cff" "$fonts/Dingbats.cff"
[ "$(ls "$fonts"/*.cff | wc -l)" = 14 ] || die "mupdf: expected the 14 base fonts in $fonts"

pkg-config --exists freetype2 harfbuzz jbig2dec libjpeg libopenjp2 zlib \
  || die "mupdf: a library it needs is missing from $PREFIX"
pc() { pkg-config --cflags "$@"; }
make_args=(
  OS="$os" build=release verbose=yes prefix="$PREFIX"
  CC="$CC" CXX="$CXX" AR="$AR" RANLIB="$RANLIB"
  XCFLAGS="$defines"
  USE_SYSTEM_LIBS=yes USE_SYSTEM_MUJS=yes USE_SYSTEM_LCMS2=yes USE_SYSTEM_GUMBO=yes
  SYS_MUJS_CFLAGS= SYS_MUJS_LIBS= SYS_LCMS2_CFLAGS= SYS_LCMS2_LIBS= SYS_GUMBO_CFLAGS= SYS_GUMBO_LIBS=
  SYS_FREETYPE_CFLAGS="$(pc freetype2)" SYS_HARFBUZZ_CFLAGS="$(pc harfbuzz)"
  SYS_JBIG2DEC_CFLAGS="$(pc jbig2dec)" SYS_LIBJPEG_CFLAGS="$(pc libjpeg)"
  SYS_OPENJPEG_CFLAGS="$(pc libopenjp2)" SYS_ZLIB_CFLAGS="$(pc zlib)"
  HAVE_GLUT=no HAVE_X11=no HAVE_CURL=no HAVE_LIBCRYPTO=no HAVE_PTHREAD=no
)
make -j "$JOBS" "${make_args[@]}" libs >"_build-$TRIPLET.build.log" 2>&1 \
  || { grep -E 'error|Error' "_build-$TRIPLET.build.log" | head -20 >&2; die "mupdf: build failed"; }
make "${make_args[@]}" install-libs >"_build-$TRIPLET.install.log" 2>&1 \
  || { tail -20 "_build-$TRIPLET.install.log" >&2; die "mupdf: install failed"; }
# MuPDF's JPX loader defines openjpeg's allocator functions, routed to the context of the
# decode it is running; any other caller of openjpeg in the program (the imaging kit's
# JPEG 2000 codec) would reach them without one and crash. Kept local to the loader,
# openjpeg keeps its own allocators for every caller.
"$TRIPLET-objcopy" $(printf -- '--localize-symbol=opj_%s ' malloc calloc realloc free aligned_malloc \
  aligned_32_malloc aligned_free) "$PREFIX/lib/libmupdf.a" || die "mupdf: cannot localize the openjpeg allocators"
cat >"$PREFIX/lib/pkgconfig/mupdf.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: mupdf
Description: Library for rendering PDF, XPS and OXPS documents
Version: 1.21.1
Requires.private: freetype2 harfbuzz jbig2dec libjpeg libopenjp2 zlib
Libs: -L\${libdir} -lmupdf
Libs.private: -lmupdf-third -lm
Cflags: -I\${includedir} $defines
PC
cd - >/dev/null
