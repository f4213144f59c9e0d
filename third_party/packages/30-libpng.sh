# libpng 1.6 on the mingw zlib.
src=$(fetch_source libpng1.6 1.6.39-2+deb12u5 a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441)
cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
# Its "-lz -lm" could pick zlib's import library; Requires.private: zlib brings the archive.
for pc in "$PREFIX"/lib/pkgconfig/libpng16.pc "$PREFIX"/lib/pkgconfig/libpng.pc; do
  sed -i --follow-symlinks 's/^Libs.private:.*/Libs.private:/' "$pc"
done
