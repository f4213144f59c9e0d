# harfbuzz, MuPDF's text shaper and the PDF writer's font subsetter: static, with its
# freetype functions, nothing else.
src=$(fetch_source harfbuzz 6.0.0+dfsg-3 89266cb363e49b6aa999eda04ca25b0d234a69ad9304679631371f4697652368)
case "$TRIPLET" in
  x86_64-*) cpu=x86_64 family=x86_64 ;;
  i686-*) cpu=i686 family=x86 ;;
  *) die "harfbuzz: no meson cpu for $TRIPLET" ;;
esac
cross="$WORK/meson-$TRIPLET.ini"
cat >"$cross" <<INI
[binaries]
c = '$CC'
cpp = '$CXX'
ar = '$AR'
strip = '$STRIP'
windres = '$WINDRES'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = '$PKG_CONFIG_LIBDIR'

[host_machine]
system = 'windows'
cpu_family = '$family'
cpu = '$cpu'
endian = 'little'
INI
bld="$src/_build-$TRIPLET"
# nofallback: the wraps in subprojects/ must never stand in for the prefix's freetype.
# No unity blocks: the subsetter's library compiles some of the core's files again, and in
# unity blocks those copies come bundled with code the linker needs, so a program that
# links both libraries gets every symbol of the shared files twice.
meson setup "$bld" "$src" --cross-file "$cross" --prefix "$PREFIX" --libdir lib \
  --buildtype release -Doptimization=2 -Dunity=off --default-library static --wrap-mode nofallback \
  -Dfreetype=enabled -Dglib=disabled -Dgobject=disabled -Dcairo=disabled -Dchafa=disabled \
  -Dicu=disabled -Dgraphite=disabled -Dgraphite2=disabled -Dgdi=disabled -Ddirectwrite=disabled \
  -Dcoretext=disabled -Dtests=disabled -Dintrospection=disabled -Ddocs=disabled -Dbenchmark=disabled \
  >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log" >&2; die "harfbuzz: meson setup failed"; }
ninja -C "$bld" -j "$JOBS" >"$bld.build.log" 2>&1 || { tail -40 "$bld.build.log" >&2; die "harfbuzz: build failed"; }
meson install -C "$bld" --no-rebuild >"$bld.install.log" 2>&1 || { tail -20 "$bld.install.log" >&2; die "harfbuzz: install failed"; }
# Static users need freetype (and through it zlib) from the .pc file.
grep -q '^Requires:.*freetype2' "$PREFIX/lib/pkgconfig/harfbuzz.pc" || die "harfbuzz: harfbuzz.pc lacks freetype2"
