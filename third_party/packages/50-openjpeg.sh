# OpenJPEG (JPEG 2000) library only, on Win32 threads rather than winpthread.
src=$(fetch_source openjpeg2 2.5.0-2+deb12u3 007e19d772c8b6b22e35379630b06ff3549e49ba719d96453607a36ad7b4de73)
cmake_build "$src" -DBUILD_CODEC=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_TESTING=OFF -DBUILD_PKGCONFIG_FILES=ON \
  -DCMAKE_HAVE_LIBC_PTHREAD=OFF -DCMAKE_HAVE_PTHREADS_CREATE=OFF -DCMAKE_HAVE_PTHREAD_CREATE=OFF \
  -DTHREADS_HAVE_PTHREAD_ARG=OFF
# Only the static library exists, so its users always need OPJ_STATIC.
sed -i 's/^Cflags: .*/& -DOPJ_STATIC/' "$PREFIX/lib/pkgconfig/libopenjp2.pc"
! "$TRIPLET-nm" "$PREFIX/lib/libopenjp2.a" | grep ' U pthread_' >/dev/null || die "openjpeg was built on winpthread"
