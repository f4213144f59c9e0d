# Target kind, warnings, sanitizers and the dependency libraries.
#   SCANNER_NATIVE  Linux build for unit tests under the sanitizers
#   SCANNER_WIN64   x86_64 Windows binaries and their Wine-run tests
#   SCANNER_WIN32   i686 Windows binaries, built and link-checked only
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(SCANNER_WIN64 ON)
  else()
    set(SCANNER_WIN32 ON)
  endif()
else()
  set(SCANNER_NATIVE ON)
endif()

add_compile_options(-Wall -Wextra)

if(SCANNER_NATIVE)
  option(SCANNER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
  if(SCANNER_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
else()
  # PE binaries carry their C and C++ runtime, so they need only system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
endif()

find_package(PkgConfig REQUIRED)

# scanner_dependency(TARGET MODULE...): an interface target for pkg-config modules;
# on Windows it carries the static link flags, which IMPORTED_TARGET does not.
function(scanner_dependency target)
  string(MAKE_C_IDENTIFIER "${target}" var)
  # Asked afresh at every configure: a rebuilt dependency prefix has a new folder.
  unset(__pkg_config_checked_${var} CACHE)
  pkg_check_modules(${var} REQUIRED ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(WIN32)
    set(prefix ${var}_STATIC)
  else()
    set(prefix ${var})
  endif()
  # Their headers are not ours: included as system headers, they raise no warnings.
  target_include_directories(${target} SYSTEM INTERFACE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(${target} INTERFACE ${${prefix}_CFLAGS_OTHER})
  set(ldflags ${${prefix}_LDFLAGS})
  target_link_libraries(${target} INTERFACE ${ldflags})
endfunction()

# GoogleTest: Debian's natively, the cross-built one in the dependency prefix for mingw.
if(NOT SCANNER_WIN32)
  find_package(GTest REQUIRED)
endif()

# scanner_add_benchmark(TARGET SOURCES src... LIBRARIES lib...): a program that prints
# its times beside a peer's, run by hand, never a test. Times under the sanitizers
# mean nothing, so sanitized builds have none: the bench preset builds the native
# ones (target "benchmarks"), win64 the Windows ones.
add_custom_target(benchmarks)
function(scanner_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(SCANNER_NATIVE AND SCANNER_SANITIZE)
    return()
  endif()
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBRARIES})
  target_compile_definitions(${target} PRIVATE SCANNER_BUILD_TYPE="${CMAKE_BUILD_TYPE}")
  add_dependencies(benchmarks ${target})
endfunction()
