# Type libraries compiled with widl and embedded through a resource script.
#
# scanner_add_typelib(TARGET IDL_FILE OUT_TLB [HEADER OUT_H])
# Compiles IDL_FILE into the type library OUT_TLB (and, with HEADER, the C/C++ header
# with the interfaces and their GUIDs) as part of TARGET. The folder of OUT_TLB is put
# on TARGET's include path, so an .rc of TARGET embeds it with `1 TYPELIB "name.tlb"`
# and its sources include the header; the .rc is recompiled when the library changes.
# Relative output paths are taken in the current binary folder.

if(WIN32)
  # widl reads the system IDL files (oaidl.idl, ocidl.idl) from Wine's headers and
  # imports stdole2.tlb from Wine's PE library folder; mingw ships neither.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_scanner_widl_arch --win64)
    set(_scanner_wine_pe_dir x86_64-windows)
  else()
    set(_scanner_widl_arch --win32)
    set(_scanner_wine_pe_dir i386-windows)
  endif()
  find_program(SCANNER_WIDL_PROGRAM NAMES ${SCANNER_WIDL} widl REQUIRED)
  find_path(SCANNER_WIDL_IDL_DIR oaidl.idl
    PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # Either architecture's copy will do for importing: it only supplies type definitions.
  find_path(SCANNER_WIDL_TLB_DIR stdole2.tlb
    PATHS /usr/lib/x86_64-linux-gnu/wine/${_scanner_wine_pe_dir}
          /usr/lib/i386-linux-gnu/wine/${_scanner_wine_pe_dir}
          /usr/lib/wine/${_scanner_wine_pe_dir}
          /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()

function(scanner_add_typelib target idl tlb)
  cmake_parse_arguments(L "" "HEADER" "" ${ARGN})
  if(NOT WIN32)
    message(FATAL_ERROR "scanner_add_typelib: type libraries are built for Windows targets only")
  endif()
  get_filename_component(idl ${idl} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(tlb ${tlb} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(tlb_dir ${tlb} DIRECTORY)
  get_filename_component(idl_dir ${idl} DIRECTORY)
  set(widl ${SCANNER_WIDL_PROGRAM} ${_scanner_widl_arch}
    -I${idl_dir} -I${SCANNER_WIDL_IDL_DIR} -L${SCANNER_WIDL_TLB_DIR})

  add_custom_command(OUTPUT ${tlb}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tlb_dir}
    COMMAND ${widl} -t -o ${tlb} ${idl}
    DEPENDS ${idl}
    COMMENT "Compiling type library ${tlb}"
    VERBATIM)
  set(outputs ${tlb})
  if(L_HEADER)
    get_filename_component(header ${L_HEADER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    get_filename_component(header_dir ${header} DIRECTORY)
    add_custom_command(OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${header_dir}
      COMMAND ${widl} -h -o ${header} ${idl}
      DEPENDS ${idl}
      COMMENT "Generating ${header}"
      VERBATIM)
    list(APPEND outputs ${header})
    target_include_directories(${target} PRIVATE ${header_dir})
  endif()

  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PRIVATE ${tlb_dir})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.rc$")
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${tlb})
    endif()
  endforeach()
endfunction()
