# freetype for MuPDF's font rendering. It decompresses with the mingw zlib from the
# prefix: its bundled zlib copy would clash with that one at link time.
src=$(fetch_source freetype 2.12.1+dfsg-5+deb12u4 7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1)
cmake_build "$src" \
  -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
grep -q '^#define FT_CONFIG_OPTION_SYSTEM_ZLIB' "$PREFIX/include/freetype2/freetype/config/ftoption.h" \
  || die "freetype: not configured for the system zlib"
# The generated .pc joins prefix and the absolute libdir; its Version is the libtool
# one that harfbuzz checks against.
ftversion=$(sed -n 's/^Version: *//p' "$PREFIX/lib/pkgconfig/freetype2.pc")
[ -n "$ftversion" ] || die "freetype: no version in freetype2.pc"
cat >"$PREFIX/lib/pkgconfig/freetype2.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: FreeType 2
Description: A free, high-quality, and portable font engine.
Version: $ftversion
Requires.private: zlib
Libs: -L\${libdir} -lfreetype
Cflags: -I\${includedir}/freetype2
PC
