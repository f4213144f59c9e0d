# libdmtx, the Data Matrix reader. Its sources are one translation unit (dmtx.c
# includes the rest) and its CMake project installs nothing, so dmtx.c is compiled
# directly. Without the two HAVE_ macros its clock ticks in whole seconds on mingw,
# and a read's time-out in milliseconds would not hold.
src=$(fetch_source libdmtx 0.7.7-1 7aa62adcefdd6e24bdabeb82b3ce41a8d35f4a0c95ab0c4438206aecafd6e1a1)
cd "$src"
mkdir -p "_build-$TRIPLET"
$CC $CFLAGS -Wall -DHAVE_SYS_TIME_H -DHAVE_GETTIMEOFDAY -c dmtx.c -o "_build-$TRIPLET/dmtx.o" \
  >"_build-$TRIPLET.build.log" 2>&1 || { tail -20 "_build-$TRIPLET.build.log" >&2; die "libdmtx: compile failed"; }
rm -f "$PREFIX/lib/libdmtx.a"
"$AR" rcs "$PREFIX/lib/libdmtx.a" "_build-$TRIPLET/dmtx.o"
! "$TRIPLET-nm" "$PREFIX/lib/libdmtx.a" | grep ' U pthread_' >/dev/null || die "libdmtx was built on winpthread"
cp dmtx.h "$PREFIX/include/"
cat >"$PREFIX/lib/pkgconfig/libdmtx.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libdmtx
Description: Library for reading and writing Data Matrix barcodes
Version: 0.7.7
Libs: -L\${libdir} -ldmtx
Cflags: -I\${includedir}
PC
cd - >/dev/null
