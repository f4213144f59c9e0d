# Shared by the two mingw toolchain files; SCANNER_TRIPLET is set by the includer.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${SCANNER_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCANNER_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SCANNER_TRIPLET}-windres)
set(SCANNER_WIDL ${SCANNER_TRIPLET}-widl)

# The cross-built dependencies (third_party/build-deps.sh) and the mingw sysroot.
if(DEFINED ENV{SCANNER_DEPS_ROOT})
  set(SCANNER_DEPS_PREFIX $ENV{SCANNER_DEPS_ROOT}/${SCANNER_TRIPLET})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(SCANNER_DEPS_PREFIX $ENV{XDG_CACHE_HOME}/scanner-deps/${SCANNER_TRIPLET})
else()
  set(SCANNER_DEPS_PREFIX $ENV{HOME}/.cache/scanner-deps/${SCANNER_TRIPLET})
endif()
set(CMAKE_FIND_ROOT_PATH ${SCANNER_DEPS_PREFIX} /usr/${SCANNER_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross prefix, never the Linux host's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} ${SCANNER_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
