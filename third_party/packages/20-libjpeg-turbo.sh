# libjpeg-turbo (libjpeg 6b API) with its nasm SIMD code; --reproducible keeps the
# assembled objects free of build-time data.
src=$(fetch_source libjpeg-turbo 1:2.1.5-2 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)
cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_ASM_NASM_FLAGS=--reproducible \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
