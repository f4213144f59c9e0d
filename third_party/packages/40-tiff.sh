# libtiff with Deflate, JPEG, old-style JPEG, CCITT G3/G4, PackBits and LZW.
src=$(fetch_source tiff 4.5.0-6+deb12u4 638f43d7dea33948d5dee7f39572fc0194d9cc3c74195de9dd26a4388a1f880a)
cmake_build "$src" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
  -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Dccitt=ON -Dpackbits=ON -Dlzw=ON \
  -Dwebp=OFF -Dzstd=OFF -Dlzma=OFF -Dlerc=OFF -Djbig=OFF -Dlibdeflate=OFF -Dsphinx=OFF \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
  -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$PREFIX/include"
# The codec options silently switch off when a library is not found.
for codec in ZIP JPEG OJPEG CCITT PACKBITS LZW; do
  grep -q "^#define ${codec}_SUPPORT 1" "$PREFIX/include/tiffconf.h" || die "libtiff was configured without ${codec}_SUPPORT"
done
