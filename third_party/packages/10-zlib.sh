# zlib from Debian's libz-mingw-w64-dev (1.2.13+dfsg-1); only the static archive is
# copied, so no import library can be picked up by mistake.
want="1.2.13+dfsg-1"
have=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || true)
[ "$have" = "$want" ] || die "libz-mingw-w64-dev $want is required (found '${have:-none}'); run tools/setup.sh"
cp "/usr/$TRIPLET/include/zlib.h" "/usr/$TRIPLET/include/zconf.h" "$PREFIX/include/"
cp "/usr/$TRIPLET/lib/libz.a" "$PREFIX/lib/"
cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -l:libz.a
Cflags: -I\${includedir}
PC
