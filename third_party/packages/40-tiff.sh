# libtiff with Deflate, JPEG, old-style JPEG, CCITT G3/G4, PackBits, LZW, LZMA, Zstandard
# and WebP.
src=$(fetch_source tiff 4.5.0-6+deb12u4 638f43d7dea33948d5dee7f39572fc0194d9cc3c74195de9dd26a4388a1f880a)
cmake_build "$src" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
  -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Dccitt=ON -Dpackbits=ON -Dlzw=ON \
  -Dwebp=ON -Dzstd=ON -Dlzma=ON -Dlerc=OFF -Djbig=OFF -Dlibdeflate=OFF -Dsphinx=OFF \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
  -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$PREFIX/include" \
  -DLIBLZMA_LIBRARY="$PREFIX/lib/liblzma.a" -DLIBLZMA_INCLUDE_DIR="$PREFIX/include" \
  -DZSTD_LIBRARY="$PREFIX/lib/libzstd.a" -DZSTD_INCLUDE_DIR="$PREFIX/include" \
  -DWebP_LIBRARY="$PREFIX/lib/libwebp.a" -DWebP_INCLUDE_DIR="$PREFIX/include"
# The codec options silently switch off when a library is not found. The newer codecs
# are recorded only in the build tree's tif_config.h.
conf=("$PREFIX/include/tiffconf.h" "$src/_build-$TRIPLET/libtiff/tif_config.h")
for codec in ZIP JPEG OJPEG CCITT PACKBITS LZW LZMA ZSTD WEBP; do
  grep -qh "^#define ${codec}_SUPPORT 1" "${conf[@]}" || die "libtiff was configured without ${codec}_SUPPORT"
done
