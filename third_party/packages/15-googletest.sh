# GoogleTest for mingw, from the sources Debian's googletest package installs.
[ -f /usr/src/googletest/CMakeLists.txt ] || die "googletest sources missing; run tools/setup.sh"
rm -rf "$WORK/googletest"; cp -r /usr/src/googletest "$WORK/googletest"
cmake_build "$WORK/googletest" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
