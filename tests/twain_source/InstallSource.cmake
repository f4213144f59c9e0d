# Installs the virtual scanner as the TWAIN source that Wine's manager loads, and removes
# the other name it would load; the i686 build, when it is there, becomes the 32-bit
# source that Wine's 32-bit manager loads from twain_32.
#   cmake -DSOURCE=path/sane.ds [-DSOURCE32=path/to/i686/sane.ds] -P InstallSource.cmake
if(NOT DEFINED ENV{SCANNER_WINEPREFIX} OR NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "needs SCANNER_WINEPREFIX and -DSOURCE=<built sane.ds> (got '${SOURCE}')")
endif()
foreach(bits 64 32)
  set(folder "$ENV{SCANNER_WINEPREFIX}/drive_c/windows/twain_${bits}")
  if(bits EQUAL 64)
    set(built "${SOURCE}")
  elseif(DEFINED SOURCE32 AND EXISTS "${SOURCE32}")
    set(built "${SOURCE32}")
  else()
    file(REMOVE "${folder}/sane.ds" "${folder}/gphoto2.ds")
    message(STATUS "no i686 virtual scanner built ('${SOURCE32}'): the prefix has no 32-bit source")
    continue()
  endif()
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${built}" "${folder}/sane.ds")
  file(REMOVE "${folder}/gphoto2.ds")
  message(STATUS "virtual scanner installed as ${folder}/sane.ds")
endforeach()
